# Sourced by the scripts that run Wine (". wine-env.sh PREFIX"): the environment of the tests'
# prefix, and the 64-bit loader in $wine64, which starts a program about four times faster than the
# wine script and is the one that sees 64-bit registry keys.
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
wine64=/usr/lib/wine/wine64
if [ ! -x "$wine64" ]; then wine64=$(command -v wine64 || true); fi
if [ -z "$wine64" ]; then echo "wine: no 64-bit loader found (scripts/setup.sh installs wine64)" >&2; exit 1; fi
# WinINet follows http_proxy even for loopback addresses: the stand-in's web server is local.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
