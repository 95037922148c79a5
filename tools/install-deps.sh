#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and tools need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-httpserver-dev qt6-websockets-dev qt6-multimedia-dev
    qt6-svg-dev qt6-qpa-plugins qt6-image-formats-plugins
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
    qml6-module-qtquick-dialogs qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia
    qcoro-qt6-dev qtkeychain-qt6-dev libqrencode-dev libsecret-1-dev zlib1g-dev libjpeg-dev libpng-dev
    libgl-dev libglx-dev libxkbcommon-dev libxcb1-dev
    fonts-noto-cjk fonts-urw-base35
    dbus dbus-x11 gnome-keyring curl
    clang libclang-rt-14-dev clang-format lld
    qt6-translations-l10n
    xvfb xauth xdotool x11-apps x11-utils imagemagick zbar-tools tesseract-ocr tesseract-ocr-eng
    libgl1-mesa-dri mesa-utils openbox at-spi2-core python3-dbus qml-qt6
    desktop-file-utils appstream
    stress-ng
)

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
