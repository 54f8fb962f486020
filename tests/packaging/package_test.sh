#!/usr/bin/env bash
# Pricemill as a Linux packager and user meet it: `cmake --install` lays out a standard
# tree whose menu entry, AppStream metadata, manual page and icons pass the desktop's own
# validators; `cpack` makes a Debian package that lintian finds no error or warning in;
# and the package, unpacked into a scratch root, runs there: its version, a conversion, its
# help file found, its menu entry and icons in place.
#   package_test.sh BUILD-FOLDER VERSION SOURCE-FOLDER
set -euo pipefail
build=$1 version=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
id=org.pricemill.Pricemill
export LC_ALL=C.UTF-8 MANWIDTH=80
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME

# check_tree ROOT: what an installation under ROOT must hold, validated.
check_tree() {
  local root=$1 file size
  for file in bin/prcmil share/pricemill/prcmil.hlp "share/applications/$id.desktop" \
              "share/metainfo/$id.metainfo.xml" share/man/man1/prcmil.1.gz \
              share/doc/pricemill/README.md share/doc/pricemill/copyright share/doc/pricemill/changelog.gz; do
    [ -f "$root/$file" ] || fail "$root has no $file"
  done
  [ "$(ls "$root/bin")" = prcmil ] || fail "$root/bin holds more than prcmil: $(ls "$root/bin")"
  # Every page and picture the shipped users' guide links to is shipped beside it.
  local doc=$root/share/doc/pricemill link
  while IFS= read -r link; do
    [ -f "$doc/$link" ] || fail "the README links to $link, which is not in $doc"
  done < <(grep -o '](docs/[^)]*)' "$doc/README.md" | sed 's/^](//; s/)$//')
  while IFS= read -r link; do
    [ -f "$doc/docs/$link" ] || fail "a page links to $link, which is not in $doc/docs"
  done < <(grep -oh '](\(\.\./\)*[A-Za-z_.-]*\.\(md\|png\))' "$doc/docs/"*.md | sed 's/^](//; s/)$//')
  for size in 16 32 48 64 128 256; do
    file "$root/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
      fail "no $size-pixel icon"
  done
  local entry=$root/share/applications/$id.desktop out
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  for line in Exec=prcmil "Icon=$id" StartupWMClass=prcmil "Categories=Office;Finance;" Name=Pricemill; do
    grep -qxF "$line" "$entry" || fail "the menu entry has no $line"
  done
  grep -q '^Keywords=.' "$entry" && grep -q '^Comment=.' "$entry" || fail "the menu entry lacks Keywords or Comment"
  out=$(appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
  out=$(zcat "$root/share/man/man1/prcmil.1.gz" | groff -ww -man -Tutf8 -z 2>&1)
  [ -z "$out" ] || fail "groff warns: $out"
  out=$(man --warnings -l "$root/share/man/man1/prcmil.1.gz" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man warns: $out"
  man -l "$root/share/man/man1/prcmil.1.gz" >"$work/man.txt" 2>/dev/null
  for word in SYNOPSIS "EXIT STATUS" WIN16_DRIVE_ WIN16_WINDOWS_DIR prcmil.ini EXAMPLES; do
    grep -q "$word" "$work/man.txt" || fail "the manual page says nothing of $word"
  done
  # The copyright carries the licence's own text.
  sed -n '/^Permission/,$p' "$source/LICENSE" | grep -v '^$' | while IFS= read -r line; do
    grep -qxF " $line" "$root/share/doc/pricemill/copyright" || fail "the copyright lacks: $line"
  done
}

# The install tree.
cmake --install "$build" --prefix "$work/tree" >/dev/null
check_tree "$work/tree"

# The package.
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/pkg/pricemill_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian has errors or warnings"
for field in Section Maintainer Description Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 fonts-dejavu-core; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library: $depends"
done

# The package unpacked into a scratch root, and run there.
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
prcmil=$work/root/usr/bin/prcmil
[ "$("$prcmil" --version)" = "prcmil (Pricemill) $version" ] || fail "--version says $("$prcmil" --version)"
export HOME=$work/home WIN16_WINDOWS_DIR=$work/home/windows
mkdir -p "$HOME/djones"
cp "$source/data/djones_prices.txt" "$HOME/djones/prices.txt"
"$prcmil" dow 1 15 96 'c:\djones\prices.txt' || fail "the unpacked program did not convert"
grep -q '^"[A-Z]*",[0-9]*\.[0-9][0-9][0-9],"1/15/96","   "' "$HOME/djones/prices.csv" || fail "no CSV: $(cat "$HOME/djones/prices.csv")"
"$prcmil" --help | grep -qxF "Help file:     $work/root/usr/share/pricemill/prcmil.hlp" ||
  fail "the unpacked program does not find its help: $("$prcmil" --help | tail -2)"
echo "the install tree and the package are complete and clean"
