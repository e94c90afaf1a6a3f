#pragma once

#include "MensagemEtiqueta.h"

#include <QByteArray>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace korva::test {

// A private print server: cupsd in the foreground on a unix socket in a temporary folder, with raw queues whose jobs
// land in files of that folder ("Padrao", the default; "Zebra_Generic_Expedicao"; "Recusa", which takes no jobs).
// libcups of this process is pointed at it (CUPS_SERVER) while it lives.
class ServidorCups
{
public:
    ~ServidorCups();
    // False with the reason in erro when cupsd does not start; disponivel() tells whether cupsd is installed.
    bool iniciar();
    static bool disponivel();
    // What a queue printed so far.
    QByteArray saida(const QString &fila) const;
    QString erro;

private:
    QTemporaryDir m_pasta { QStringLiteral("/tmp/korva-cups-XXXXXX") };
    QProcess m_cupsd;
};

// Records the label messages while it lives, in place of the message window.
class MensagensGravadas
{
public:
    MensagensGravadas();
    ~MensagensGravadas();
    QList<labels::MensagemEtiqueta> tomar();
    QStringList textos();

private:
    QMutex m_mutex;
    QList<labels::MensagemEtiqueta> m_mensagens;
    labels::ExibidorMensagem m_anterior;
};

// A template layout: its data SQL and its 203/300/600 dpi templates.
void inserirLayoutModelo(const QSqlDatabase &db, double id, const QString &sql, const QString &modelo203,
    const QString &modelo300 = {}, const QString &modelo600 = {});
// One field of a classic layout: TIPO, CONTEUDO, FORMATO, TAMANHO and ELIMINA_ESPACO_VAZIO.
struct CampoClassico
{
    QString tipo;
    QVariant conteudo;
    QVariant formato = {};
    QVariant tamanho = {};
    int elimina = 0;
};
// One record of a classic layout, its fields in order.
struct RegistroClassico
{
    int fixo = 0;
    QList<CampoClassico> campos;
};
// A classic layout: its data SQL and its records in order.
void inserirLayoutClassico(const QSqlDatabase &db, double id, const QString &descricao, const QString &sql,
    const QList<RegistroClassico> &registros, int ativo = 1);
// Runs a statement with bind values on the plant.
void executar(const QSqlDatabase &db, const QString &sql, const QList<QPair<QString, QVariant>> &valores = {});
// The labels the printer simulator kept in its folder so far, in the order it received them.
QStringList trabalhosImpressos(const QString &pasta);

// One end of a serial line opened for reading before anything is written to the other.
class LeitorDispositivo
{
public:
    explicit LeitorDispositivo(const QString &dispositivo);
    ~LeitorDispositivo();
    // What arrived until nothing more came for esperaMs.
    QByteArray ler(int esperaMs = 1000);

private:
    int m_fd = -1;
};

} // namespace korva::test
