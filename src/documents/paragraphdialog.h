#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace mizro::documents {

/// "Paragraf Aralığı": the room before and after a paragraph, in points.
class ParagraphDialog : public QDialog {
    Q_OBJECT
public:
    ParagraphDialog(double before, double after, QWidget *parent = nullptr);
    double before() const;
    double after() const;
    QDoubleSpinBox *beforeBox() const { return m_before; }
    QDoubleSpinBox *afterBox() const { return m_after; }

private:
    QDoubleSpinBox *m_before;
    QDoubleSpinBox *m_after;
};

} // namespace mizro::documents
