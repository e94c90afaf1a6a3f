#pragma once

#include <QDialog>

#include <exception>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class TF_ProcessarContabilizacaoInconsistencia;

// The last stop of every error on the GUI thread: asks the server for the message to show the user and keeps
// the raw text as technical information. Errors of the online accounting open the inconsistency window instead.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    void Translate(QObject *sender, const std::exception &e);
    // Fills the window for a raw message without showing it: the server's text in the memo, the raw one kept.
    void preparar(const QString &message);

    QString sMensagemTecnica;

    // The text Copiarinformaestcnicas1Click puts on the clipboard.
    QString informacoesTecnicas() const;
    QPlainTextEdit *memo() const { return Memo1; }

public slots:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

protected:
    // Lists the inconsistencies the server has just recorded; shown only when there are any.
    virtual void exibirInconsistencias(TF_ProcessarContabilizacaoInconsistencia &janela);

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void traduzir();
    QString mensagemParaUsuario(const QString &raw);
    void contabilizacao();
    void limparInconsistencias();

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *m_copiar = nullptr;
    QAction *m_fechar = nullptr;
};
