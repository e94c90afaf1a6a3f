#include "SomErro.h"

#include "StationSettings.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSettings>
#include <QSoundEffect>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSom, "korva.windows.sound")

namespace korva {

QString SomErro::arquivoConfigurado()
{
    const auto settings = korva::stationSettings();
    return settings->value(QStringLiteral("sound/errorFile"), arquivoPadrao()).toString();
}

SomErro::Saida SomErro::tocar(QObject *owner, const QString &arquivo)
{
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile() || QMediaDevices::audioOutputs().isEmpty()) {
        QApplication::beep();
        return Saida::Bipe;
    }
    auto *efeito = new QSoundEffect(owner);
    // A file the player cannot decode, or a device that fails on opening, still gives the operator a sound.
    QObject::connect(efeito, &QSoundEffect::statusChanged, efeito, [efeito] {
        if (efeito->status() == QSoundEffect::Error) {
            qCWarning(lcSom).noquote() << "error sound failed:" << efeito->source().toLocalFile();
            QApplication::beep();
        }
    });
    efeito->setSource(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
    efeito->play();
    return Saida::Arquivo;
}

} // namespace korva
