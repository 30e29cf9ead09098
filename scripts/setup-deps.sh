# Sourced by scripts/test and scripts/demo: installs the Debian packages and generates the
# locales the build and the tests need, touching nothing that is already present.
# Expects ROOT to name the project root. Messages carry the name of the script that sourced
# this file (scripts/test, scripts/demo).

PACKAGES=(cmake ninja-build ccache g++ clang libgtest-dev libgmock-dev libbenchmark-dev
          libxerces-c-dev libicu-dev locales libxml2-utils libsqlite3-dev)
# Locales the tests switch to: a decimal-comma locale and a single-byte Latin-1 locale.
LOCALES=("de_DE.UTF-8:de_DE:UTF-8" "en_US.ISO-8859-1:en_US:ISO-8859-1" "en_US.UTF-8:en_US:UTF-8")

AK_SETUP_CALLER="scripts/$(basename "${BASH_SOURCE[1]:-${BASH_SOURCE[0]}}")"

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "$AK_SETUP_CALLER: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

have_locale() {
  # locale -a lists names normalised: de_DE.utf8, en_US.iso88591
  local norm
  norm="$(echo "$1" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/; s/iso-8859-1/iso88591/')"
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$norm"
}
for spec in "${LOCALES[@]}"; do
  IFS=: read -r name input charmap <<<"$spec"
  if ! have_locale "$name"; then
    echo "$AK_SETUP_CALLER: generating locale $name"
    $SUDO localedef -i "$input" -f "$charmap" "$name" || true
  fi
done

# ccache hits across checkouts in other folders.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
