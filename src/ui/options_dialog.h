#pragma once

#include <QDialog>

#include "core/reports/certificate_settings.h"

class QButtonGroup;
class QCheckBox;

namespace tessaro::ui {

struct AppContext;

// Options: the certificate type (which switches the sheets between the German and the
// Austrian wording) and whether "Create" takes the last used texts.
class TfrmOptions : public QDialog {
    Q_OBJECT

public:
    TfrmOptions(AppContext& context, QWidget* parent = nullptr);

    // Shows the dialog modally; OK stores both settings, Cancel puts the type back.
    int Run();
    reports::CertificateType Type() const;
    void SetType(reports::CertificateType type);
    bool LoadLastUsed() const;
    void SetLoadLastUsed(bool on);
    // The wording the sheets carry now.
    reports::Wording CurrentWording() const { return wording_; }
    void Accept();
    void Cancel();

signals:
    void WordingChanged(reports::Wording wording);

private:
    void TypeChanged();

    AppContext& context_;
    QButtonGroup* types_ = nullptr;
    QCheckBox* loadTexts_ = nullptr;
    reports::CertificateSettings settings_;
    reports::CertificateType shownType_ = reports::CertificateType::Zveh;
    reports::Wording wording_ = reports::Wording::Zveh;
};

}  // namespace tessaro::ui
