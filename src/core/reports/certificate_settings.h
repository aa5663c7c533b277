#pragma once

// The stored settings of the certificate: its type (the wording), whether "Create" loads the
// last used texts, the "E-CHECK" mark, the logo file and the page margins.

#include <cstdint>
#include <string>

#include "core/common/settings_store.h"
#include "core/reports/certificate_layout.h"
#include "core/reports/certificate_print.h"

namespace tessaro::reports {

struct CertificateSettings {
    CertificateType type = CertificateType::Zveh;
    bool loadLastUsed = true;
    bool eCheck = false;
    std::string logoPath;
    // Hundredths of a millimetre.
    std::int32_t marginTop = 1000, marginLeft = 1000, marginRight = 1000, marginBottom = 1000;

    // Missing values keep the defaults.
    static CertificateSettings Read(const SettingsStore& settings);
    void WriteOptions(SettingsStore& settings) const;    // type and "LoadTexts"
    void WritePageSetup(SettingsStore& settings) const;  // margins and "E_CHECK"
    void WriteLogo(SettingsStore& settings) const;       // "LogoImage_Z"

    Wording SheetWording() const { return WordingAfter(Wording::Zveh, type); }
    // The print takes the left and top margins, each rounded to a whole millimetre.
    CertificatePrintOptions PrintOptions() const;
};

inline constexpr const char* kCertTypeSetting = "CertType_ZVEH_SiNa_OVE";
inline constexpr const char* kLoadTextsSetting = "LoadTexts";
inline constexpr const char* kECheckSetting = "E_CHECK";
inline constexpr const char* kCertificateLogoSetting = "LogoImage_Z";

}  // namespace tessaro::reports
