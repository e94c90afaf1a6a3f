#include "ModuleObjects.h"

#include "AvisoMensagemPadrao.h"
#include "CommonRoutines.h"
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
#include <QLocale>
#include <QMessageBox>

namespace korva::module {

Objects &objects()
{
    static Objects instance;
    return instance;
}

static bool loaded = false;

bool carregado()
{
    return loaded;
}

void carregar()
{
    if (loaded || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    loaded = true;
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

    // Dates the module writes with the default format read day/month/four-digit year, whatever the
    // machine's regional settings say.
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(locale);
}

void DBSync(QSqlDatabase *hostDb)
{
    carregar();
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
                             QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                             QMessageBox::Ok);
        return;
    }
    janela->exec();
}

void LibExit()
{
    Objects &o = objects();
    // Each reference is cleared before its object goes, so a second call finds nothing to free.
    auto free = [](auto *&reference) {
        auto *object = reference;
        reference = nullptr;
        delete object;
    };
    free(o.F_PesquisaGlobal);
    free(o.F_PesquisaGlobal2);
    free(o.F_PesquisaGlobal5);
    free(o.F_PesquisaGlobal5Report);
    if (o.F_Erro) {
        setExceptionHandler({});
    }
    free(o.F_Erro);
    free(o.DataModule_Library);
}

void descarregar()
{
    if (!QCoreApplication::instance())
        return;
    // A running station's thread ends before the window it reports to.
    station::TThreadLeitura::encerrarTodas(10000);
    // Label jobs end between labels; their workers and connections go with them.
    labels::PoolEtiquetas::padrao().encerrar(10000);
    delete objects().F_ProducaoAutomatizada.data();
    LibExit();
}

} // namespace korva::module
