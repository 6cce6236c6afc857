#!/usr/bin/env bash
# Creates the Wine prefix that the tests run in (once; kept in the build tree).
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
# Windows shows an icon file as its own picture (the skin's icons reach the system image list that
# way); Wine's prefix registers no class for ".ico". Added to prefixes made before this line too.
register_icon_files() {
  [ -f "$prefix/.qv-icofile" ] && return 0
  /usr/lib/wine/wine64 reg add 'HKCR\.ico' /ve /d icofile /f >/dev/null 2>&1
  /usr/lib/wine/wine64 reg add 'HKCR\icofile\DefaultIcon' /ve /d '%1' /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.qv-icofile"
}
# The dialogs name the Korean face "굴림", which the prefix lacks: its stand-in has no Hangul. A font
# link draws what it cannot with WenQuanYi Micro Hei (fonts-wqy-microhei). Added to older prefixes too.
link_korean_fonts() {
  [ -f "$prefix/.qv-fontlink" ] && return 0
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  for face in '굴림' 'Gulim' 'DejaVu Sans'; do
    for view in 64 32; do  # the 32-bit programs read their own view of the key
      /usr/lib/wine/wine64 reg add "$key" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f \
        /reg:$view >/dev/null 2>&1
    done
  done
  wineserver -w
  touch "$prefix/.qv-fontlink"
}
if [ -f "$prefix/.qv-ready" ]; then register_icon_files; link_korean_fonts; exit 0; fi
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
# No crash dialog (it would hang a run); no window manager emulation (2 s stalls on destroy).
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1
wineserver -w
# Wine's own Marlett (caption buttons) and Tahoma (dialog font) are packaged but not found from
# the prefix; without them dialogs are laid out with a substitute font.
for font in /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/tahoma*.ttf; do
  if [ -f "$font" ]; then cp -f "$font" "$prefix/drive_c/windows/Fonts/"; fi
done
register_icon_files
link_korean_fonts
touch "$prefix/.qv-ready"
