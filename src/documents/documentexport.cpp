#include "documentexport.h"

#include "documentprinter.h"
#include "flatodtwriter.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace mizro::documents {

namespace {

// A cold start of the engine on a loaded machine takes many seconds.
constexpr int TimeoutMs = 180000;

QString failedText(DocumentExport::Format format)
{
    return DocumentExport::formatName(format) + QStringLiteral(" dosyası yazılamadı.");
}

} // namespace

DocumentExport::Error::Error(const QString &text, const QString &details)
    : std::runtime_error(text.toStdString()), m_text(text), m_details(details)
{
}

QString DocumentExport::suffix(Format format)
{
    switch (format) {
    case Format::Odt:
        return QStringLiteral("odt");
    case Format::Docx:
        return QStringLiteral("docx");
    default:
        return QStringLiteral("pdf");
    }
}

QString DocumentExport::formatName(Format format)
{
    return suffix(format).toUpper();
}

QString DocumentExport::officeProgram()
{
    const QString named = qEnvironmentVariable("MIZRO_SOFFICE");
    if (!named.isEmpty())
        return QFileInfo(named).isExecutable() ? named : QString();
    QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return program;
}

QString DocumentExport::officeMissingText()
{
    return QStringLiteral("ODT ve DOCX için LibreOffice Writer gerekir; bu bilgisayarda kurulu "
                          "değil. Sistem yöneticiniz \"libreoffice-writer-nogui\" paketini "
                          "kurduğunda bu biçimler de sunulur. PDF her zaman yazılabilir.");
}

void DocumentExport::convert(const QStringList &inputs, const QString &filter,
                             const QString &outDir)
{
    const QString program = officeProgram();
    if (program.isEmpty())
        throw Error(officeMissingText());
    // A profile of its own: runs side by side never meet, and a clerk's own
    // office settings are never touched.
    QTemporaryDir profile;
    if (!profile.isValid())
        throw Error(QStringLiteral("Geçici klasör açılamadı."), profile.errorString());
    QProcess process;
    process.setProgram(program);
    process.setArguments(
        QStringList{QStringLiteral("-env:UserInstallation=") +
                        QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("--nologo"), QStringLiteral("--nolockcheck"),
                    QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir} +
        inputs);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    timer.start(TimeoutMs);
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        throw Error(QStringLiteral("LibreOffice Writer belgeyi zamanında dönüştüremedi."), output);
    }
    if (process.error() == QProcess::FailedToStart)
        throw Error(QStringLiteral("LibreOffice Writer başlatılamadı."),
                    program + QStringLiteral(": ") + process.errorString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Error(QStringLiteral("LibreOffice Writer belgeyi dönüştüremedi."), output);
    const QString target = filter.section(QLatin1Char(':'), 0, 0);
    for (const QString &input : inputs) {
        const QString out =
            QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + target);
        if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0)
            throw Error(QStringLiteral("LibreOffice Writer belgeyi dönüştüremedi."),
                        output.isEmpty() ? out : output);
    }
}

void DocumentExport::write(const QTextDocument &document, const PageSetup &page, Format format,
                           const QString &path)
{
    if (format == Format::Pdf) {
        if (!DocumentPrinter::writePdf(document, page, path))
            throw Error(QStringLiteral("PDF dosyası yazılamadı: ") + path);
        return;
    }
    if (!officeAvailable())
        throw Error(officeMissingText());
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(failedText(format), work.errorString());
    const QString source = work.filePath(QStringLiteral("karar.fodt"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(FlatOdtWriter::write(document, page)) < 0)
            throw Error(failedText(format), f.errorString());
    }
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    try {
        convert({source},
                format == Format::Docx ? QStringLiteral("docx:MS Word 2007 XML")
                                       : QStringLiteral("odt:writer8"),
                outDir);
    } catch (const Error &e) {
        throw Error(failedText(format) + QLatin1Char(' ') + e.text(), e.details());
    }
    QFile made(QDir(outDir).filePath(QStringLiteral("karar.") + suffix(format)));
    QSaveFile target(path);
    if (!made.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
        target.write(made.readAll()) < 0 || !target.commit())
        throw Error(failedText(format) + QLatin1Char(' ') + path, target.errorString());
}

} // namespace mizro::documents
