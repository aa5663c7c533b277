#pragma once

#include <QWidget>
#include <map>
#include <vector>

#include "core/reports/certificate_layout.h"
#include "core/reports/certificate_model.h"
#include "core/reports/certificate_print.h"

class QLineEdit;
class QTableWidget;

namespace tessaro::ui {

class ReportRenderer;
class LocationLabel;

// One sheet of the certificate as an editable form: the printed sheet drawn underneath, and a
// control over every box, check box and grid cell of it. Every change goes to the model.
class SheetForm : public QWidget {
    Q_OBJECT

public:
    SheetForm(const reports::SheetLayout& layout, reports::CertificateModel& model,
              const ReportRenderer& renderer, QWidget* parent = nullptr);

    int Sheet() const { return layout_.sheet; }
    const reports::SheetLayout& Layout() const { return layout_; }
    // Shows the shown page's data (nothing goes back to the data while loading).
    void Load();
    // The background changes with the logo, the "E-CHECK" mark and the wording.
    void SetPrintOptions(const reports::CertificatePrintOptions& options);
    // Where the structure sheet's tree comes from: drawn as the print draws it. Not owned.
    void SetStructureSource(const reports::CertificatePrint* print);
    QTableWidget* Grid() const { return grid_; }
    QWidget* Control(reports::ElementKind kind, int number) const;
    QLineEdit* LabelEditor() const { return labelEditor_; }
    LocationLabel* Location(int number) const;
    // Opens the editor of a location label (as a click does).
    void EditLocation(int number);

signals:
    // A matrix cell of sheet 3 lost the ";" at its end (typed or pasted).
    void DeviceCellTrimmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildGrid();
    void StoreCell(int row, int column);
    void CloseLabelEditor();
    reports::CertificateControl ControlAt(QObject* widget) const;

    reports::SheetLayout layout_;
    reports::CertificateModel& model_;
    const ReportRenderer& renderer_;
    reports::CertificatePrintOptions options_;
    const reports::CertificatePrint* structure_ = nullptr;
    std::map<QObject*, const reports::SheetElement*> bindings_;
    QTableWidget* grid_ = nullptr;
    std::vector<LocationLabel*> locations_;
    QLineEdit* labelEditor_ = nullptr;
    LocationLabel* editedLocation_ = nullptr;
    bool loading_ = false;
};

// A location name of sheet 3: rotated, shown as " " + name cut or padded to 20 characters.
class LocationLabel : public QWidget {
    Q_OBJECT

public:
    LocationLabel(int number, QWidget* parent);
    int Number() const { return number_; }
    void SetName(const QString& name);
    QString Shown() const { return shown_; }
    void SetSelected(bool selected);

signals:
    void Clicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int number_;
    QString shown_;
    bool selected_ = false;
};

}  // namespace tessaro::ui
