#pragma once

#include "ContextoEstacao.h"
#include "ModeloProducao.h"
#include "QuadroEtiqueta.h"
#include "RelatorioTabelaErros.h"
#include "TThreadLeitura.h"
#include "UltimaEtiqueta.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSqlRecord>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;

// The station window of one production line: the operator picks the line and the production date, starts and
// stops the reading thread, and follows the day's boxes and errors in the grid.
class TF_ProducaoAutomatizada : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ProducaoAutomatizada(QWidget *parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    // Where the next reading thread gets its reader and its box checks from (tests and demos script them).
    void setFabricaLeitor(korva::station::TThreadLeitura::FabricaLeitor fabrica)
    {
        m_fabricaLeitor = std::move(fabrica);
    }
    void setFabricaProcessador(korva::station::TThreadLeitura::FabricaProcessador fabrica)
    {
        m_fabricaProcessador = std::move(fabrica);
    }

    // What the window shares with its reading thread.
    const std::shared_ptr<korva::station::ContextoEstacao> &contexto() const { return m_contexto; }
    // The running reading thread, if any.
    korva::station::TThreadLeitura *threadLeitura() const { return m_threadLeitura; }

    // Q_Empresa: the lines the user may run, and the current one (-1 when there is none).
    const QList<QSqlRecord> &Q_Empresa() const { return m_Q_Empresa; }
    QSqlRecord linhaAtual() const;
    // Moves Q_Empresa to a line, as choosing it in the list does.
    void escolherLinha(int indice);

    QComboBox *DBLookupComboBox1 = nullptr;
    QDateEdit *cxDateEdit1 = nullptr;
    QLineEdit *edtestacao = nullptr;
    QLineEdit *edtprogresso = nullptr;
    QToolButton *btnatualizar = nullptr;
    QToolButton *btnTabelaErros = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    QFrame *pnERROR_9999 = nullptr;
    QFrame *pnERROR_0005 = nullptr;
    QFrame *pnInicio = nullptr;
    QPushButton *btnInicio = nullptr;
    QCheckBox *cbMonitorar = nullptr;
    QWidget *pnlLog = nullptr;
    QPlainTextEdit *mmMonitorar = nullptr;
    QTimer *TimerThread = nullptr;
    korva::station::ModeloProducao *MainTable = nullptr;
    // The last label's picture beside the grid; the operator hides it (remembered in station.ini).
    QCheckBox *cbUltimaEtiqueta = nullptr;
    korva::station::QuadroEtiqueta *imgUltimaEtiqueta = nullptr;
    korva::station::RelatorioTabelaErros ppRListError;

public slots:
    void FormShow();
    void btnInicioClick();
    void ControlarProcesso(int modo);
    void AtualizarBotaoInicio();
    void Q_EmpresaAfterScroll();
    void btnatualizarClick();
    void btnTabelaErrosClick();
    void edtprogressoChange(const QString &texto);
    void TimerThreadTimer();
    void ExecutarDepoisThread(korva::station::TThreadLeitura *thread);
    void Monitoragem(const QString &FMsg, const QDateTime &quando = QDateTime::currentDateTime());
    void cbMonitorarClick(bool marcado);
    void FormKeyDown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void montarControles();
    void traduzir();
    // Shows a status in the user's language; the status is kept as written, to be shown again after a language
    // change.
    void mostrarEstado(const QString &estado);
    void mostrarLegendaInicio(bool parar);
    void FormClose();
    void mostrarIconesBorda(bool executando);
    void iniciarThread();

    std::shared_ptr<korva::station::ContextoEstacao> m_contexto;
    korva::station::TThreadLeitura::FabricaLeitor m_fabricaLeitor = korva::station::criarLeitorFornecedor;
    korva::station::TThreadLeitura::FabricaProcessador m_fabricaProcessador = korva::station::criarProcessadorCaixa;
    QPointer<korva::station::TThreadLeitura> m_threadLeitura;
    QList<QSqlRecord> m_Q_Empresa;
    int m_linhaAtual = -1;
    // What the button and the status field say, as written (they are shown translated).
    bool m_legendaParar = false;
    QString m_estado;
    bool m_tituloAsuan = false;
    QLabel *m_rotuloLinha = nullptr;
    QLabel *m_rotuloData = nullptr;
    QLabel *m_rotuloEstacao = nullptr;
    QLabel *m_legendaErrosGerais = nullptr;
    QLabel *m_legendaCaixaUtilizada = nullptr;
    QSplitter *m_divisor = nullptr;
    korva::station::UltimaEtiqueta *m_ultimaEtiqueta = nullptr;
};
