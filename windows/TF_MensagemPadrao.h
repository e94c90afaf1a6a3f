#pragma once

#include "SomErro.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

// The standard message window: a bold red text and the buttons along the bottom; stays on top of the station.
class TF_MensagemPadrao : public QDialog
{
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget *parent = nullptr);

    QLabel *lblMsg = nullptr;
    QPushButton *btnSim = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnNao = nullptr;

    // Play the error sound when the window shows.
    bool DisparaSomErro = false;
    // The sound the last showing used, when it played one.
    std::optional<korva::SomErro::Saida> somTocado() const { return m_som; }

public slots:
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void traduzir();

    std::optional<korva::SomErro::Saida> m_som;
};

// The standard blocking message: modal, one OK button, the text trimmed, optionally with the error sound.
// Callable from any thread: from a worker it runs on the GUI thread and blocks the caller until the operator
// closes it.
void ExibirMensagem(const QString &texto, int tamanhoFonte = 10, bool somErro = false);
