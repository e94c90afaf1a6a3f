#include "RegistroRetratos.h"

#include "Error.h"

namespace korva {

void RegistroRetratos::adicionar(const QString &nome, const QString &descricao, Fabrica fabrica)
{
    m_janelas[nome] = Janela { descricao, std::move(fabrica) };
}

QStringList RegistroRetratos::nomes() const
{
    QStringList lista;
    for (const auto &[nome, janela] : m_janelas)
        lista.append(nome);
    return lista;
}

QString RegistroRetratos::descricao(const QString &nome) const
{
    const auto it = m_janelas.find(nome);
    return it == m_janelas.end() ? QString() : it->second.descricao;
}

std::unique_ptr<QWidget> RegistroRetratos::criar(const QString &nome) const
{
    const auto it = m_janelas.find(nome);
    if (it == m_janelas.end())
        throw Error(QStringLiteral("Janela desconhecida: %1").arg(nome));
    return it->second.fabrica();
}

} // namespace korva
