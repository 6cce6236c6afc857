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
# Windows links its dialog fonts to the system's Korean and Chinese fonts; the prefix's links name
# fonts it lacks, so such texts would show as boxes. Tahoma (the dialogs' font) is linked to the
# packaged WenQuanYi Micro Hei (fonts-wqy-microhei) as well; the Korean-made templates name "굴림",
# which the prefix lacks too, and its stand-in DejaVu Sans (plain and bold) has no Hangul: they get
# the same link, the dialogs' metrics staying as they are. Bold Tahoma (a tree's bold items) looks
# up a link of its own name. In both registry views (the 32-bit programs read their own); added
# to older prefixes too.
link_cjk_font() {
  [ -f "$prefix/.qv-cjkfont4" ] && return 0
  local font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' links face view
  [ -f "$font" ] || return 0
  cp -f "$font" "$prefix/drive_c/windows/Fonts/"
  for view in 64 32; do
    links=$(/usr/lib/wine/wine64 reg query "$key" /v Tahoma /reg:$view 2>/dev/null | awk -F'REG_MULTI_SZ    ' 'NF > 1 { print $2 }' | tr -d '\r')
    case "$links" in
      *wqy-microhei*) ;;
      *) /usr/lib/wine/wine64 reg add "$key" /v Tahoma /t REG_MULTI_SZ /d "${links:+$links\\0}wqy-microhei.ttc,WenQuanYi Micro Hei" \
           /f /reg:$view >/dev/null 2>&1 ;;
    esac
    for face in '굴림' 'Gulim' 'DejaVu Sans' 'DejaVu Sans Bold' 'Tahoma Bold'; do
      /usr/lib/wine/wine64 reg add "$key" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f \
        /reg:$view >/dev/null 2>&1
    done
  done
  wineserver -w
  touch "$prefix/.qv-cjkfont" "$prefix/.qv-fontlink" "$prefix/.qv-cjkfont3" "$prefix/.qv-cjkfont4"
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
