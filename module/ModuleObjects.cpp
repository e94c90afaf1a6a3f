#include "ModuleObjects.h"

#include "AvisoMensagemPadrao.h"
#include "CommonRoutines.h"
#include "Error.h"
#include "ExceptionGuard.h"
#include "PoolEtiquetas.h"
#include "SaidasEtiquetaUi.h"
#include "TDataModule_Library.h"
#include "TF_Erro.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaGlobal5Report.h"
#include "TF_ProducaoAutomatizada.h"
#include "TThreadLeitura.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcModulo, "korva.module")

namespace korva::module {

Objects &objects()
{
    static Objects instance;
    return instance;
}

namespace {

enum class Estado { Pendente, Carregado, Falhou, Encerrado };
// Constant-initialised: read while the library loads and unloads, whatever order the units' statics take.
Estado estado = Estado::Pendente;
QObject *agendador = nullptr;

// How long the module waits for a station's thread to finish the box in hand and end, when its window closes or
// the module is released. A record waits up to 15 s for a busy plant; this leaves it room.
constexpr int esperaLeitura = 30000;

QString &falhaDaCarga()
{
    static QString texto;
    return texto;
}

// Each reference is cleared before its object goes, so that a second call finds nothing to free.
template <typename T> void liberar(T *&referencia)
{
    T *objeto = referencia;
    referencia = nullptr;
    delete objeto;
}

void liberarJanelas()
{
    Objects &o = objects();
    liberar(o.F_PesquisaGlobal);
    liberar(o.F_PesquisaGlobal2);
    liberar(o.F_PesquisaGlobal5);
    liberar(o.F_PesquisaGlobal5Report);
    if (o.F_Erro)
        setExceptionHandler({});
    liberar(o.F_Erro);
}

// Tells the stations' threads to stop and waits for them to finish the box in hand. False when one still runs.
bool encerrarLeituras()
{
    const bool encerradas = station::TThreadLeitura::encerrarTodas(esperaLeitura);
    if (!encerradas)
        qCWarning(lcModulo) << "a station's reading thread did not end in time";
    return encerradas;
}

void criarObjetos()
{
    Objects &o = objects();
    o.F_PesquisaGlobal = new TF_PesquisaGlobal;
    o.F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    o.F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    o.F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    o.F_Erro = new TF_Erro;
    o.DataModule_Library = new TDataModule_Library;
    peripherals::instalarAvisoMensagemPadrao();
    labels::instalarSaidasEtiquetaUi();
    labels::PoolEtiquetas::padrao().reabrir();

    labels::adotarFormatoModulo();
}

// The exports refuse to run on a module that is not loaded, with the reason.
void exigirCarregado()
{
    switch (estado) {
    case Estado::Carregado:
        return;
    case Estado::Pendente:
        throw Error(QStringLiteral("O módulo não foi carregado: o programa principal ainda não criou a sua "
                                   "aplicação (QApplication)."));
    case Estado::Falhou:
        throw Error(QStringLiteral("O módulo não foi carregado: ") + falhaDaCarga());
    case Estado::Encerrado:
        throw Error(QStringLiteral("O módulo já foi encerrado (LibExit)."));
    }
}

} // namespace

bool carregado()
{
    return estado == Estado::Carregado;
}

// The host's application ends without unloading the module (the process exits): threads still running end
// while Qt does, not at the static destruction after it, where their connections' teardown would find Qt's gone.
void aoFimDaAplicacao()
{
    encerrarLeituras();
    labels::PoolEtiquetas::padrao().encerrar(10000);
}

void carregar()
{
    if (estado != Estado::Pendente || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    qAddPostRoutine(aoFimDaAplicacao);
    try {
        criarObjetos();
        estado = Estado::Carregado;
        return;
    } catch (const std::exception &e) {
        falhaDaCarga() = messageOf(e);
    } catch (...) {
        falhaDaCarga() = QStringLiteral("Erro desconhecido");
    }
    estado = Estado::Falhou;
    liberarJanelas();
    liberar(objects().DataModule_Library);
    qCCritical(lcModulo).noquote() << "the module did not load:" << falhaDaCarga();
}

void agendarCarga()
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (!aplicacao || agendador)
        return;
    agendador = new QObject;
    agendador->moveToThread(aplicacao->thread());
    QMetaObject::invokeMethod(
        agendador,
        [] {
            if (estado != Estado::Pendente)
                return;
            carregar();
            // The host's loop runs: the operator sees why the module is not there.
            if (estado == Estado::Falhou) {
                guard(nullptr, [] {
                    TF_Erro janela;
                    janela.Translate(nullptr, Error(QStringLiteral("O módulo não foi carregado: ") + falhaDaCarga()));
                });
            }
        },
        Qt::QueuedConnection);
}

void DBSync(QSqlDatabase *hostDb)
{
    carregar();
    exigirCarregado();
    Objects &o = objects();
    TF_Erro *erro = o.F_Erro;
    setExceptionHandler([erro](QObject *sender, const std::exception &e) {
        if (erro)
            erro->Translate(sender, e);
    });
    o.DataModule_Library->DBSync(hostDb);
}

bool relogioAceitavel(const QDateTime &servidor, const QDateTime &local)
{
    constexpr qint64 tresHoras = 3 * 3600 * 1000;
    return !(servidor.addMSecs(-tresHoras) > local || servidor.addMSecs(tresHoras) < local);
}

void Ex_F_ProducaoAutomatizada(bool modal)
{
    carregar();
    exigirCarregado();
    Objects &o = objects();
    auto *janela = new TF_ProducaoAutomatizada;
    o.F_ProducaoAutomatizada = janela;
    if (!modal) {
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->show();
        return;
    }
    std::unique_ptr<TF_ProducaoAutomatizada> dono(janela);
    const QDateTime servidor = db::DataServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (!relogioAceitavel(servidor, local)) {
        QMessageBox::warning(nullptr, QStringLiteral("Aviso"),
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."), QMessageBox::Ok);
        return;
    }
    janela->exec();
    // Closing stopped the station; the host may release the module as soon as this returns.
    encerrarLeituras();
}

void LibExit()
{
    if (estado != Estado::Carregado)
        return;
    estado = Estado::Encerrado;
    // A station still recording a box keeps its connection: the data module goes only once no thread runs.
    const bool encerradas = encerrarLeituras();
    liberarJanelas();
    if (encerradas)
        liberar(objects().DataModule_Library);
}

void descarregar()
{
    if (!QCoreApplication::instance())
        return;
    qRemovePostRoutine(aoFimDaAplicacao);
    // A load still queued must not run into a library that is gone.
    delete agendador;
    agendador = nullptr;
    // A running station's thread ends before the window it reports to.
    const bool encerradas = encerrarLeituras();
    // Label jobs end between labels; their workers and connections go with them.
    labels::PoolEtiquetas::padrao().encerrar(10000);
    delete objects().F_ProducaoAutomatizada.data();
    LibExit();
    // What a LibExit left to a thread that was still running goes now that none runs.
    if (encerradas)
        liberar(objects().DataModule_Library);
}

} // namespace korva::module
