/*
 * Shows the built report's pages in a print preview dialog, drawn through ReportRenderer on the
 * printer passed in, with a progress indicator while the pages are drawn. The constructor sets the
 * printer to the report's paper and connects paintRequested to paint(), which the dialog calls
 * whenever it needs the pages. It also reconnects the toolbar's print action so that it prints
 * straight through the preview widget and then closes the dialog. The document is held by
 * reference, so it must outlive the dialog. complete() reports whether the most recent drawing ran
 * to its end.
 */
#include "reportpreview.h"

#include "reportprogress.h"
#include "reportrenderer.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace mizro::reports {

ReportPreview::ReportPreview(const ReportDocument &doc, QPrinter *printer, QWidget *parent,
                             int progressDelayMs)
    : QPrintPreviewDialog(printer, parent), m_doc(doc), m_delay(progressDelayMs)
{
    setObjectName(QStringLiteral("QRPreview"));
    // The caption is preferred; the internal name is shown only when the caption is empty.
    setWindowTitle(doc.layout.caption.isEmpty() ? doc.layout.name : doc.layout.caption);
    // The printer gets the report's paper and full-page drawing before the preview first paints,
    // so the preview pages match the printed ones.
    ReportRenderer::preparePrinter(doc, *printer);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paint);
    // The printer was chosen before the preview: printing from it goes to
    // that printer without asking again.
    if (QAction *print = printAction()) {
        // Removes every connection from the action's triggered signal to this dialog, including
        // the dialog's own print handling, so only the lambda below runs.
        disconnect(print, &QAction::triggered, this, nullptr);
        connect(print, &QAction::triggered, this, [this] {
            if (QPrintPreviewWidget *w = previewWidget())
                w->print();
            // Closing with accept() right after printing tells the caller that the report was
            // printed.
            accept();
        });
    }
    // A whole page at a time.
    if (auto *fit = findChild<QAction *>(QStringLiteral("fitPageAction")))
        fit->setChecked(true);
    if (QPrintPreviewWidget *w = previewWidget())
        w->setZoomMode(QPrintPreviewWidget::FitInView);
    resize(1000, 720);
}

QAction *ReportPreview::printAction() const
{
    // The action is matched by its translated text. When no action carries that text, nullptr is
    // returned and the constructor leaves the print action as it was.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

QPrintPreviewWidget *ReportPreview::previewWidget() const
{
    return findChild<QPrintPreviewWidget *>();
}

void ReportPreview::paint(QPrinter *printer)
{
    ReportProgress progress(this, QStringLiteral("Sayfalar çiziliyor..."), m_delay);
    // m_complete becomes false when the progress hook stops the drawing or when the painter cannot
    // begin on the printer.
    m_complete = ReportRenderer::print(m_doc, *printer, progress.hook(m_doc.pageCount()));
}

} // namespace mizro::reports
