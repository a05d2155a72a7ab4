# Installs the Debian packages the build and the tests need, when missing.
# Sourced by scripts/run and scripts/test.

varnolix_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The checksums: zlib; the pictures: libvips; the snapshots: zstd; the PDF reports: cairo and
# pango, fontconfig and the DejaVu fonts.
VARNOLIX_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libvips-dev libzstd-dev
  zlib1g-dev libcairo2-dev libpango1.0-dev libfontconfig-dev fonts-dejavu-core)
VARNOLIX_TEST_PACKAGES=(libgtest-dev tmux ncurses-term python3 clang libclang-rt-14-dev clang-format faketime chromium chromium-driver
  poppler-utils curl)
