/*
 * Edits a PageSetup in a form and gives back an edited copy. The constructor fills each widget
 * from the given setup and keeps the whole setup in m_original. pageSetup then starts from that
 * copy and overwrites only what the form shows, so a field with no control here, such as the
 * header picture's bytes, survives. The picture can only be dropped here, by unticking its box.
 */
#include "pagesetupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace mizro::documents {

PageSetupDialog::PageSetupDialog(const PageSetup &page, QWidget *parent)
    : QDialog(parent), m_paper(new QComboBox(this)), m_orientation(new QComboBox(this)),
      m_header(new QLineEdit(page.header, this)), m_footer(new QLineEdit(page.footer, this)),
      m_font(new QFontComboBox(this)), m_size(new QDoubleSpinBox(this)),
      m_marginSize(new QDoubleSpinBox(this)),
      m_headerImage(new QCheckBox(QStringLiteral("Üst bilgi resmi basılsın"), this)),
      m_original(page)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Sayfa Yapısı"));
    m_paper->addItems(PageSetup::papers());
    // For a name not among the papers, the box stays at its first entry, A4.
    m_paper->setCurrentText(page.paper);
    m_orientation->addItems({QStringLiteral("Dikey"), QStringLiteral("Yatay")});
    // Index 0 is portrait and 1 landscape; pageSetup reads the same mapping back.
    m_orientation->setCurrentIndex(page.landscape ? 1 : 0);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Kağıt"), m_paper);
    form->addRow(QStringLiteral("Yönlendirme"), m_orientation);
    // values and labels share one order, left, top, right, bottom, which m_margins keeps and
    // pageSetup reads back by index.
    const double values[4] = {page.left, page.top, page.right, page.bottom};
    const char *labels[4] = {"Sol kenar (mm)", "Üst kenar (mm)", "Sağ kenar (mm)",
                             "Alt kenar (mm)"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(this);
        // The 0..80 range matches what PageSetup::fromJson accepts, so a margin read from JSON
        // fits the box unchanged; a larger value handed in is clamped to 80.
        m_margins[i]->setRange(0, 80);
        m_margins[i]->setDecimals(1);
        m_margins[i]->setValue(values[i]);
        form->addRow(QString::fromUtf8(labels[i]), m_margins[i]);
    }
    form->addRow(QStringLiteral("Üst bilgi"), m_header);
    form->addRow(QStringLiteral("Alt bilgi"), m_footer);
    m_font->setCurrentFont(QFont(page.fontFamily));
    form->addRow(QStringLiteral("Yazı tipi"), m_font);
    m_size->setRange(4, 96);
    m_size->setValue(page.fontSize);
    form->addRow(QStringLiteral("Yazı boyutu"), m_size);
    m_marginSize->setObjectName(QStringLiteral("MarginFontSize"));
    m_marginSize->setRange(4, 36);
    m_marginSize->setDecimals(1);
    m_marginSize->setValue(page.marginFontSize);
    form->addRow(QStringLiteral("Üst/alt bilgi boyutu"), m_marginSize);
    // Unticked, the picture goes; a new one comes through "Üst Bilgi Resmi".
    m_headerImage->setObjectName(QStringLiteral("HeaderImage"));
    // Ticked by default and hidden when there is no picture: an absent picture stays absent, and a
    // present one is kept unless the user unticks the box.
    m_headerImage->setChecked(true);
    m_headerImage->setVisible(!page.headerImage.isEmpty());
    form->addRow(m_headerImage);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

PageSetup PageSetupDialog::pageSetup() const
{
    PageSetup p = m_original;
    p.paper = m_paper->currentText();
    p.landscape = m_orientation->currentIndex() == 1;
    p.left = m_margins[0]->value();
    p.top = m_margins[1]->value();
    p.right = m_margins[2]->value();
    p.bottom = m_margins[3]->value();
    p.header = m_header->text();
    p.footer = m_footer->text();
    p.fontFamily = m_font->currentFont().family();
    p.fontSize = m_size->value();
    p.marginFontSize = m_marginSize->value();
    // Only the returned copy loses the picture; m_original keeps it, so a later call with the box
    // ticked again gives it back.
    if (!m_headerImage->isChecked())
        p.headerImage.clear();
    return p;
}

} // namespace mizro::documents
