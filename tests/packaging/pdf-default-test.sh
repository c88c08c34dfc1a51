#!/usr/bin/env bash
# Installing this program never changes which program opens PDF files: on
# private desktops (XDG data and config folders of their own) with no PDF viewer,
# one and several, and no default set in any mimeapps.list, xdg-mime and gio
# name the same default PDF application, and gio lists the same applications,
# before and after the build's install tree is added to the system's data
# folder (as the package puts it into /usr/share). The file managers' own
# context-menu actions are installed, and no entry of ours takes PDF files.
#
#   tests/packaging/pdf-default-test.sh BUILD_DIR
set -euo pipefail

build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "pdf-default-test: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
share="$work/prefix/share"
[ -f "$share/kio/servicemenus/frostmark-validate.desktop" ] || fail "no KDE service menu installed"
[ -f "$share/nemo/actions/frostmark-validate.nemo_action" ] || fail "no Nemo action installed"
if grep -l '^MimeType=' "$share"/applications/*.desktop; then
  fail "an entry of ours in share/applications claims file types"
fi

# A generic desktop: nothing in the environment names one.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
  MATE_DESKTOP_SESSION_ID WAYLAND_DISPLAY DISPLAY BROWSER
export LC_ALL=C.UTF-8
# gio passes over an entry whose program is not installed.
export PATH="$work/prefix/bin:$PATH"

viewer() {  # viewer FOLDER NAME: a PDF viewer's desktop entry
  mkdir -p "$1"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true %%f\nMimeType=application/pdf;application/x-pdf;\n' \
    "$2" >"$1/$2"
}

# What the desktop answers when asked for the PDF application.
ask() {
  {
    echo "xdg-mime: $(xdg-mime query default application/pdf 2>&1)"
    gio mime application/pdf 2>&1 || true
  } >"$1"
}

check_desktop() {  # check_desktop NAME VIEWER...: system-wide viewers, "home:NAME" in the user's data
  local name="$1"
  shift
  local root="$work/$name"
  mkdir -p "$root/system/applications" "$root/home/applications" "$root/config"
  export XDG_DATA_DIRS="$root/system" XDG_DATA_HOME="$root/home" \
    XDG_CONFIG_HOME="$root/config" XDG_CONFIG_DIRS="$root/config-system" HOME="$root"
  for entry in "$@"; do
    case "$entry" in
      home:*) viewer "$root/home/applications" "${entry#home:}" ;;
      *) viewer "$root/system/applications" "$entry" ;;
    esac
  done
  update-desktop-database "$root/system/applications" "$root/home/applications"
  ask "$root/before"

  cp -R "$share/." "$root/system/"
  update-desktop-database "$root/system/applications"
  ask "$root/after"

  if ! cmp -s "$root/before" "$root/after"; then
    fail "$name: installing changed what the desktop opens PDF files with:
$(diff "$root/before" "$root/after")"
  fi
  if grep -q frostmark "$root/after"; then
    fail "$name: the desktop offers an entry of ours for PDF files: $(cat "$root/after")"
  fi
  if [ $# -gt 0 ] && ! grep -Eq '^xdg-mime: .+\.desktop$' "$root/after"; then
    fail "$name: xdg-mime names no viewer: $(cat "$root/after")"
  fi
}

check_desktop no-viewer
check_desktop one-viewer mupdf.desktop
check_desktop several-viewers org.gnome.Evince.desktop okularApplication_pdf.desktop mupdf.desktop
check_desktop user-viewer home:xpdf.desktop mupdf.desktop

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "pdf-default-test: installing changes no desktop's PDF application"
