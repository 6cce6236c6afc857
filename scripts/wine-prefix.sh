#!/usr/bin/env bash
# Creates the Wine prefix that the tests run in (once; kept in the build tree).
set -euo pipefail
prefix=$1
. "$(dirname "$0")/wine-env.sh" "$prefix"
# Windows shows an icon file as its own picture (the skin's icons reach the system image list that
# way); Wine's prefix registers no class for ".ico". Added to prefixes made before this line too.
register_icon_files() {
  [ -f "$prefix/.qv-icofile" ] && return 0
  "$wine64" reg add 'HKCR\.ico' /ve /d icofile /f >/dev/null 2>&1
  "$wine64" reg add 'HKCR\icofile\DefaultIcon' /ve /d '%1' /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.qv-icofile"
}
# The dialogs' font is "굴림", which the prefix lacks: Wine draws them with DejaVu Sans, which has
# no Hangul or Han glyphs. WenQuanYi Micro Hei (fonts-wqy-microhei) is linked behind it for those,
# leaving the metrics of the dialogs as they are.
link_cjk_font() {
  [ -f "$prefix/.qv-fontlink" ] && return 0
  if [ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ]; then
    for face in 'DejaVu Sans' 'DejaVu Sans Bold'; do
      "$wine64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    wineserver -w
  fi
  touch "$prefix/.qv-fontlink"
}
if [ -f "$prefix/.qv-ready" ]; then register_icon_files; link_cjk_font; exit 0; fi
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
# No crash dialog (it would hang a run); no window manager emulation (2 s stalls on destroy).
"$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
"$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1
wineserver -w
# Wine's own Marlett (caption buttons) and Tahoma (dialog font) are packaged but not found from
# the prefix; without them dialogs are laid out with a substitute font.
for font in /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/tahoma*.ttf; do
  if [ -f "$font" ]; then cp -f "$font" "$prefix/drive_c/windows/Fonts/"; fi
done
register_icon_files
link_cjk_font
touch "$prefix/.qv-ready"
