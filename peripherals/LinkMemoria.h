#pragma once

#include "LinkDispositivo.h"

#include <QList>

namespace korva::peripherals {

// A link with no device behind it, for tests: the test feeds what the device would send, reads what the
// station wrote, and makes the device fail.
class LinkMemoria : public LinkDispositivo
{
    Q_OBJECT
public:
    explicit LinkMemoria(QObject *parent = nullptr)
        : LinkDispositivo(parent)
    { }

    Tipo tipo() const override { return Tipo::Memoria; }
    QString descricao() const override { return m_descricao; }
    bool abrir() override
    {
        m_aberto = m_abrivel;
        return m_aberto;
    }
    void fechar() override { m_aberto = false; }
    bool aberto() const override { return m_aberto; }
    bool escrever(const QByteArray &dados, quint64 origem = SemOrigem) override
    {
        if (!m_aberto || m_falharEscrita)
            return false;
        m_escritos.append({ dados, origem });
        return true;
    }

    // What the device sends; ignored while closed, as a closed port would.
    void alimentar(const QByteArray &dados, quint64 origem = SemOrigem)
    {
        if (m_aberto)
            emit recebido(dados, origem);
    }
    // The device fails: the link closes and reports it.
    void injetarErro(const QString &mensagem)
    {
        m_aberto = false;
        emit erro(mensagem);
    }

    void setDescricao(const QString &descricao) { m_descricao = descricao; }
    // Whether abrir() succeeds, and whether writes fail.
    void setAbrivel(bool abrivel) { m_abrivel = abrivel; }
    void setFalharEscrita(bool falhar) { m_falharEscrita = falhar; }

    struct Escrita
    {
        QByteArray dados;
        quint64 origem;
    };
    QList<Escrita> escritos() const { return m_escritos; }

private:
    QString m_descricao = QStringLiteral("memória");
    bool m_aberto = false;
    bool m_abrivel = true;
    bool m_falharEscrita = false;
    QList<Escrita> m_escritos;
};

} // namespace korva::peripherals
