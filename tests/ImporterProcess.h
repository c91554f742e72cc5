#ifndef IMPORTERPROCESS_H
#define IMPORTERPROCESS_H

// Runs the real honkarama-import program, as a player runs it from a
// shell, with the player's data folder in a folder of the test's: no test
// writes into the developer's songs.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

const QString ImporterProgram = QStringLiteral(HONKARAMA_BINARY_DIR "/import/honkarama-import");

struct ImporterRun
{
    int exitCode;
    QString output;
    QString errors;
};

inline QProcessEnvironment importerEnvironment(const QString& playerDataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", playerDataHome);
    return environment;
}

inline ImporterRun runImporter(const QStringList& arguments, const QString& playerDataHome,
                               const QString& workingDirectory = QString())
{
    QProcess importer;
    importer.setProcessEnvironment(importerEnvironment(playerDataHome));
    importer.setWorkingDirectory(workingDirectory);
    importer.start(ImporterProgram, arguments);
    if (!importer.waitForFinished(30000) || importer.exitStatus() != QProcess::NormalExit)
        return ImporterRun{ -1, QString(), QStringLiteral("did not finish") };
    return ImporterRun{ importer.exitCode(), QString::fromUtf8(importer.readAllStandardOutput()),
                        QString::fromUtf8(importer.readAllStandardError()) };
}

#endif
