#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace korva {

// The windows korva-pictures can draw. Each area registers its windows with a factory that builds the window
// filled with demo data; the command has already bound "Data_Base" to a demo plant when a factory runs, and
// shows the window (not modally) before it takes the picture.
//
//     void registrarRetratosEstacao(RegistroRetratos &registro)
//     {
//         registro.adicionar("station", "station window of line 1", [] { return std::make_unique<...>(); });
//     }
//
// and one call to that function in tools/korva-pictures.cpp.
class RegistroRetratos
{
public:
    using Fabrica = std::function<std::unique_ptr<QWidget>()>;

    void adicionar(const QString &nome, const QString &descricao, Fabrica fabrica);

    QStringList nomes() const;
    QString descricao(const QString &nome) const;
    bool contem(const QString &nome) const { return m_janelas.count(nome) > 0; }
    std::unique_ptr<QWidget> criar(const QString &nome) const;

private:
    struct Janela
    {
        QString descricao;
        Fabrica fabrica;
    };
    std::map<QString, Janela> m_janelas;
};

// The shared windows of this folder: message, preview, numeric edit, inconsistencies, the four search windows.
void registrarRetratosJanelas(RegistroRetratos &registro);

} // namespace korva
