# Sourced by the Wine scripts: a private Wine prefix inside build/, quiet,
# without a display, and without the parts that would reach outside it
# (menu and desktop entries in the home folder, the host's web browser).
WINE_ROOT="$ROOT/build/wine"
export WINEPREFIX="$WINE_ROOT/prefix"
export HOME="$WINE_ROOT/home"  # Wine links the user's Desktop to $HOME/Desktop
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winebrowser.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix in build/wine (once)" >&2
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
