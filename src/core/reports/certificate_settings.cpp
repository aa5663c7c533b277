/*
 * Reads and writes the certificate options and page setup in the settings store, and turns them
 * into print options. Each Write method writes its own group of keys and leaves the others
 * untouched; eCheck is written with the page setup, while the logo path is written on its own.
 */
#include "core/reports/certificate_settings.h"

#include <algorithm>
#include <cmath>

namespace tessaro::reports {

CertificateSettings CertificateSettings::Read(const SettingsStore& settings) {
    CertificateSettings read;
    const std::int32_t type = settings.ReadInteger(kCertTypeSetting, 0);
    // A stored type outside 0..3 is ignored and the default type is kept.
    if (type >= 0 && type <= 3) read.type = static_cast<CertificateType>(type);
    // A missing key falls back to the member default, so reading an empty store gives the default
    // settings.
    read.loadLastUsed = settings.ReadBool(kLoadTextsSetting, read.loadLastUsed);
    read.eCheck = settings.ReadBool(kECheckSetting, read.eCheck);
    read.logoPath = settings.ReadString(kCertificateLogoSetting, "");
    read.marginTop = settings.ReadInteger("MrgTop", read.marginTop);
    read.marginLeft = settings.ReadInteger("MrgLeft", read.marginLeft);
    read.marginRight = settings.ReadInteger("MrgRight", read.marginRight);
    read.marginBottom = settings.ReadInteger("MrgBottom", read.marginBottom);
    return read;
}

void CertificateSettings::WriteOptions(SettingsStore& settings) const {
    settings.WriteInteger(kCertTypeSetting, static_cast<std::int32_t>(type));
    settings.WriteBool(kLoadTextsSetting, loadLastUsed);
}

void CertificateSettings::WritePageSetup(SettingsStore& settings) const {
    settings.WriteInteger("MrgTop", marginTop);
    settings.WriteInteger("MrgLeft", marginLeft);
    settings.WriteInteger("MrgRight", marginRight);
    settings.WriteInteger("MrgBottom", marginBottom);
    settings.WriteBool(kECheckSetting, eCheck);
}

void CertificateSettings::WriteLogo(SettingsStore& settings) const {
    settings.WriteString(kCertificateLogoSetting, logoPath);
}

CertificatePrintOptions CertificateSettings::PrintOptions() const {
    CertificatePrintOptions options;
    options.wording = SheetWording();
    options.eCheck = eCheck;
    options.logoPath = logoPath;
    // The sheets fill A4 inside 10 mm margins; a wider margin could push them off the paper.
    auto millimetres = [](std::int32_t hundredths) {
        // Margins are stored in hundredths of a millimetre. Example: 1250 gives 12.5, which lround
        // rounds away from zero to 13 mm; 2500 gives 25, which is clamped to 20. The right and
        // bottom margins are not passed on.
        return std::clamp(static_cast<int>(std::lround(hundredths / 100.0)), 0, 20);
    };
    options.leftMarginMm = millimetres(marginLeft);
    options.topMarginMm = millimetres(marginTop);
    return options;
}

}  // namespace tessaro::reports
