#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop program need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    nlohmann-json3-dev libzip-dev libexpat1-dev
    qt6-translations-l10n
    xvfb xauth socat fonts-dejavu-core
    poppler-utils
    locales
    python3-openpyxl
)

# The tests run the core once more in a German region (decimal comma): that locale must exist.
german_locale_missing() {
    ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && ! german_locale_missing && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if german_locale_missing; then
    echo "Generating the locale de_DE.UTF-8"
    "${sudo_cmd[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
