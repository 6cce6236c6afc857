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
# The updater's window asks for Gulim ("굴림"), the dialog font of Korean Windows, for its Korean
# status lines; the prefix has no Gulim and its substitute links to no Korean font, so Gulim is
# replaced by WenQuanYi Micro Hei. Added to prefixes made before this line too.
replace_gulim() {
  [ -f "$prefix/.qv-gulim" ] && return 0
  local reg="$prefix/drive_c/qv-gulim.reg"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"굴림"="WenQuanYi Micro Hei"\r\n"Gulim"="WenQuanYi Micro Hei"\r\n' |
    iconv -f UTF-8 -t UTF-16 > "$reg"
  "$wine64" regedit /S 'C:\qv-gulim.reg' >/dev/null 2>&1
  wineserver -w
  rm -f "$reg"
  touch "$prefix/.qv-gulim"
}
if [ -f "$prefix/.qv-ready" ]; then register_icon_files; replace_gulim; exit 0; fi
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
replace_gulim
touch "$prefix/.qv-ready"
