/*
 * Asks for the space before and after a paragraph in two spin boxes that points builds, each
 * 0..200 points with one decimal; before and after read the boxes back. A starting value outside
 * that range is clamped by its box.
 */
#include "paragraphdialog.h"

#include "dialogbuttons.h"

#include <QDoubleSpinBox>
#include <QFormLayout>

namespace mizro::documents {

namespace {

QDoubleSpinBox *points(QWidget *parent, const QString &name, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 200);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" nk"));
    box->setValue(value);
    return box;
}

} // namespace

ParagraphDialog::ParagraphDialog(double before, double after, QWidget *parent)
    : QDialog(parent), m_before(points(this, QStringLiteral("Before"), before)),
      m_after(points(this, QStringLiteral("After"), after))
{
    setObjectName(QStringLiteral("ParagraphDialog"));
    setWindowTitle(QStringLiteral("Paragraf Aralığı"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Önce"), m_before);
    form->addRow(QStringLiteral("Sonra"), m_after);
    addOkCancel(this, form);
}

double ParagraphDialog::before() const
{
    return m_before->value();
}

double ParagraphDialog::after() const
{
    return m_after->value();
}

} // namespace mizro::documents
