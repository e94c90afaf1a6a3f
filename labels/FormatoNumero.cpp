#include "FormatoNumero.h"

#include "ElementosFormato.h"

#include "Error.h"

#include <algorithm>

namespace korva::labels {

namespace {

[[noreturn]] void modeloInvalido(const QString &modelo, const QString &motivo)
{
    throw Error(QStringLiteral("Formato numérico \"%1\" inválido: %2.").arg(modelo, motivo));
}

bool digito(QChar elemento)
{
    return elemento == u'9' || elemento == u'0';
}

bool separador(QChar elemento)
{
    return elemento == u'G' || elemento == u',';
}

} // namespace

ModeloNumero ModeloNumero::interpretar(const QString &modelo)
{
    ModeloNumero resultado;
    const QString texto = maiusculasAscii(modelo);
    qsizetype i = 0;
    if (texto.startsWith(u"FM")) {
        resultado.m_fm = true;
        i = 2;
    }
    if (i < texto.size() && texto[i] == u'S') {
        resultado.m_sinal = Sinal::SInicio;
        ++i;
    }
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!digito(c) && !separador(c) && c != u'D' && c != u'.')
            break;
        if (c == u'D' || c == u'.') {
            if (resultado.m_decimal >= 0)
                modeloInvalido(modelo, QStringLiteral("mais de um separador decimal"));
            resultado.m_decimal = int(resultado.m_elementos.size());
        } else if (separador(c)) {
            if (resultado.m_elementos.isEmpty())
                modeloInvalido(modelo, QStringLiteral("separador de milhar no início"));
            if (resultado.m_decimal >= 0)
                modeloInvalido(modelo, QStringLiteral("separador de milhar depois do decimal"));
        } else if (resultado.m_decimal >= 0) {
            ++resultado.m_casas;
        } else {
            ++resultado.m_inteiros;
        }
        resultado.m_elementos.append(c);
    }

    const QStringView fim = QStringView(texto).mid(i);
    if (fim == u"S" && resultado.m_sinal == Sinal::Implicito)
        resultado.m_sinal = Sinal::SFim;
    else if (fim == u"MI" && resultado.m_sinal == Sinal::Implicito)
        resultado.m_sinal = Sinal::MI;
    else if (fim == u"PR" && resultado.m_sinal == Sinal::Implicito)
        resultado.m_sinal = Sinal::PR;
    else if (!fim.isEmpty())
        modeloInvalido(modelo, QStringLiteral("elemento \"%1\" desconhecido ou fora de lugar").arg(modelo.mid(i)));

    if (resultado.m_inteiros + resultado.m_casas == 0)
        modeloInvalido(modelo, QStringLiteral("nenhuma posição de dígito"));
    return resultado;
}

int ModeloNumero::largura() const
{
    const int sinal = m_sinal == Sinal::PR ? 2 : 1;
    return int(m_elementos.size()) + sinal;
}

QString ModeloNumero::formatar(const NumeroDecimal &valor) const
{
    const QString estouro(largura(), u'#');
    if (!valor.finito())
        return estouro;
    const NumeroDecimal arredondado = valor.arredondado(m_casas);
    if (arredondado.digitosInteiros() > m_inteiros)
        return estouro;
    const QByteArray inteira = arredondado.parteInteira();
    const QByteArray fracao = arredondado.parteFracionaria(m_casas);

    const int fimInteiros = m_decimal >= 0 ? m_decimal : int(m_elementos.size());
    QString saida(m_elementos.size(), u' ');

    // Integer places fill from the right; a 0 element zero-fills from itself rightwards.
    const int primeiroZero = int(m_elementos.left(fimInteiros).indexOf(u'0'));
    int usados = 0;
    int ultimoDigitoInteiro = -1;
    for (int i = fimInteiros - 1; i >= 0; --i) {
        if (!digito(m_elementos[i]))
            continue;
        if (ultimoDigitoInteiro < 0)
            ultimoDigitoInteiro = i;
        if (usados < inteira.size())
            saida[i] = QLatin1Char(inteira.at(inteira.size() - 1 - usados));
        else if (primeiroZero >= 0 && i >= primeiroZero)
            saida[i] = u'0';
        ++usados;
    }
    // A group separator shows only between printed digits.
    bool digitoAntes = false;
    for (int i = 0; i < fimInteiros; ++i) {
        if (digito(m_elementos[i]))
            digitoAntes = saida[i] != u' ';
        else if (digitoAntes)
            saida[i] = m_elementos[i] == u'G' ? u'.' : u',';
    }

    if (m_decimal >= 0) {
        saida[m_decimal] = m_elementos[m_decimal] == u'D' ? u',' : u'.';
        int casa = 0;
        for (qsizetype i = m_decimal + 1; i < m_elementos.size(); ++i)
            saida[i] = QLatin1Char(fracao.at(casa++));
        // FM drops trailing zeros that only 9 places asked for.
        if (m_fm) {
            qsizetype fim = saida.size();
            while (fim > m_decimal + 1 && m_elementos[fim - 1] == u'9' && saida[fim - 1] == u'0')
                --fim;
            saida.truncate(fim);
        }
    }

    // A zero with no digit left to show still shows its integer zero.
    const bool algumDigito = std::any_of(saida.cbegin(), saida.cend(), [](QChar c) { return c.isDigit(); });
    if (!algumDigito && ultimoDigitoInteiro >= 0)
        saida[ultimoDigitoInteiro] = u'0';

    const bool negativo = valor.negativo();
    switch (m_sinal) {
    case Sinal::Implicito:
    case Sinal::SInicio:
    case Sinal::PR: {
        // The sign takes the place just left of the first printed character.
        saida.prepend(u' ');
        qsizetype primeiro = 1;
        while (primeiro < saida.size() && saida[primeiro] == u' ')
            ++primeiro;
        QChar sinal = negativo ? u'-' : u' ';
        if (m_sinal == Sinal::SInicio && !negativo)
            sinal = u'+';
        if (m_sinal == Sinal::PR)
            sinal = negativo ? u'<' : u' ';
        saida[primeiro - 1] = sinal;
        if (m_sinal == Sinal::PR)
            saida.append(negativo ? u'>' : u' ');
        break;
    }
    case Sinal::SFim:
        saida.append(negativo ? u'-' : u'+');
        break;
    case Sinal::MI:
        saida.append(negativo ? u'-' : u' ');
        break;
    }

    if (m_fm) {
        qsizetype inicio = 0;
        while (inicio < saida.size() && saida[inicio] == u' ')
            ++inicio;
        qsizetype fim = saida.size();
        while (fim > inicio && saida[fim - 1] == u' ')
            --fim;
        saida = saida.mid(inicio, fim - inicio);
    }
    return saida;
}

} // namespace korva::labels
