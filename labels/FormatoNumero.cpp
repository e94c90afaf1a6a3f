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

    // The whole-model forms: nothing but FM may stand beside them (and 0s before X).
    const QStringView resto = QStringView(texto).mid(i);
    if (resto == u"RN") {
        resultado.m_tipo = Tipo::Romano;
        resultado.m_minusculas = modelo.at(i) == u'r';
        return resultado;
    }
    if (resto.startsWith(u"TM")) {
        if (resto.size() == 2 || resto.mid(2) == u"9")
            resultado.m_tipo = Tipo::TextoMinimo;
        else if (resto.mid(2) == u"E")
            resultado.m_tipo = Tipo::TextoMinimoCientifico;
        else
            modeloInvalido(modelo, QStringLiteral("TM aceita depois de si apenas 9 ou E"));
        return resultado;
    }
    qsizetype zeros = 0;
    while (zeros < resto.size() && resto[zeros] == u'0')
        ++zeros;
    if (zeros < resto.size() && resto[zeros] == u'X') {
        if (resto.mid(zeros).count(u'X') != resto.size() - zeros)
            modeloInvalido(modelo, QStringLiteral("X aceita antes de si apenas 0 ou FM, e nada depois"));
        resultado.m_tipo = Tipo::Hexadecimal;
        resultado.m_elementos = resto.toString();
        resultado.m_minusculas = modelo.at(i + zeros) == u'x';
        return resultado;
    }

    const auto moeda = [](QChar c) {
        return c == u'L' ? Moeda::Local : c == u'C' ? Moeda::Iso : c == u'U' ? Moeda::Dual : Moeda::Nenhuma;
    };
    // Before the digits: B, S, $ and a currency, each once. After them: EEEE, a currency, then a sign, in that
    // order.
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'B' && !resultado.m_branco)
            resultado.m_branco = true;
        else if (c == u'S' && resultado.m_sinal == Sinal::Implicito)
            resultado.m_sinal = Sinal::SInicio;
        else if (c == u'$' && !resultado.m_dolar)
            resultado.m_dolar = true;
        else if (moeda(c) != Moeda::Nenhuma && resultado.m_moeda == Moeda::Nenhuma)
            resultado.m_moeda = moeda(c);
        else
            break;
    }
    bool v = false;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'$' && !resultado.m_dolar) {
            resultado.m_dolar = true;
            continue;
        }
        if (c == u'V') {
            if (v || resultado.m_decimal >= 0)
                modeloInvalido(modelo, QStringLiteral("V junto de outro V ou de um separador decimal"));
            v = true;
            continue;
        }
        if (!digito(c) && !separador(c) && c != u'D' && c != u'.')
            break;
        if (v && !digito(c))
            modeloInvalido(modelo, QStringLiteral("depois de V, apenas dígitos"));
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
            if (v)
                ++resultado.m_v;
        }
        resultado.m_elementos.append(c);
    }

    int ordem = 0;
    const auto depois = [&](int posicao) {
        if (posicao < ordem)
            modeloInvalido(modelo, QStringLiteral("elemento \"%1\" fora de lugar").arg(modelo.mid(i)));
        ordem = posicao + 1;
    };
    while (i < texto.size()) {
        const QStringView fim = QStringView(texto).mid(i);
        if (fim.startsWith(u"EEEE")) {
            depois(0);
            resultado.m_tipo = Tipo::Cientifico;
            i += 4;
        } else if (moeda(fim[0]) != Moeda::Nenhuma && resultado.m_moeda == Moeda::Nenhuma) {
            depois(1);
            resultado.m_moeda = moeda(fim[0]);
            resultado.m_moedaNoFim = true;
            ++i;
        } else if (resultado.m_sinal == Sinal::Implicito
            && (fim[0] == u'S' || fim.startsWith(u"MI") || fim.startsWith(u"PR"))) {
            depois(2);
            resultado.m_sinal = fim[0] == u'S' ? Sinal::SFim : fim[0] == u'M' ? Sinal::MI : Sinal::PR;
            i += fim[0] == u'S' ? 1 : 2;
        } else {
            modeloInvalido(modelo, QStringLiteral("elemento \"%1\" desconhecido ou fora de lugar").arg(modelo.mid(i)));
        }
    }

    if (resultado.m_inteiros + resultado.m_casas == 0)
        modeloInvalido(modelo, QStringLiteral("nenhuma posição de dígito"));
    if (resultado.m_tipo == Tipo::Cientifico) {
        if (v || std::any_of(resultado.m_elementos.cbegin(), resultado.m_elementos.cend(), separador))
            modeloInvalido(modelo, QStringLiteral("EEEE com V ou com separador de milhar"));
        if (resultado.m_inteiros == 0)
            modeloInvalido(modelo, QStringLiteral("EEEE sem dígito antes do decimal"));
    }
    return resultado;
}

int ModeloNumero::largura() const
{
    switch (m_tipo) {
    case Tipo::TextoMinimo:
    case Tipo::TextoMinimoCientifico:
        return -1;
    case Tipo::Romano:
        return 15; // MMMDCCCLXXXVIII
    case Tipo::Hexadecimal:
        return int(m_elementos.size()) + 1;
    case Tipo::Fixo:
    case Tipo::Cientifico:
        break;
    }
    int largura = int(m_elementos.size()) + (m_sinal == Sinal::PR ? 2 : 1) + (m_dolar ? 1 : 0);
    if (m_tipo == Tipo::Cientifico)
        largura += 4;
    if (m_moeda == Moeda::Local || m_moeda == Moeda::Dual)
        largura += 10;
    else if (m_moeda == Moeda::Iso)
        largura += 3;
    return largura;
}

QString ModeloNumero::formatar(const NumeroDecimal &valor) const
{
    switch (m_tipo) {
    case Tipo::Fixo:
        return formatarFixo(valor);
    case Tipo::Cientifico:
        return formatarCientifico(valor);
    case Tipo::Hexadecimal:
        return formatarHexadecimal(valor);
    case Tipo::Romano:
        return formatarRomano(valor);
    case Tipo::TextoMinimo:
    case Tipo::TextoMinimoCientifico:
        return formatarTextoMinimo(valor);
    }
    return {};
}

QString ModeloNumero::formatarFixo(const NumeroDecimal &valor) const
{
    const QString estouro(largura(), u'#');
    if (!valor.finito())
        return estouro;
    const NumeroDecimal arredondado = valor.deslocado(m_v).arredondado(m_casas);
    if (arredondado.digitosInteiros() > m_inteiros)
        return estouro;
    if (m_branco && arredondado.zero())
        return m_fm ? QString() : QString(largura(), u' ');
    const QByteArray inteira = arredondado.parteInteira();
    const QByteArray fracao = arredondado.parteFracionaria(m_casas);

    const int fimInteiros = m_decimal >= 0 ? m_decimal : int(m_elementos.size());
    QString saida(m_elementos.size(), u' ');

    // Integer places fill from the right; a 0 element zero-fills from itself rightwards, unless B blanks an
    // integer part of zero.
    const bool semInteiros = m_branco && inteira.isEmpty();
    const int primeiroZero = semInteiros ? -1 : int(m_elementos.left(fimInteiros).indexOf(u'0'));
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
    if (!algumDigito && ultimoDigitoInteiro >= 0 && !semInteiros)
        saida[ultimoDigitoInteiro] = u'0';

    return completar(saida, valor.negativo());
}

QString ModeloNumero::completar(const QString &digitos, bool negativo) const
{
    // The plant's currency symbols, as a Brazilian session of the original server printed them. L and U are the
    // session's local and dual currency (NLS_CURRENCY, NLS_DUAL_CURRENCY), "R$"; C its ISO code, "BRL". They
    // follow the plant's locale as D and G do (the comma and point that the layouts' call sets), while $, like
    // the literal point and comma, prints itself on any server. L and U take the ten places the server kept for
    // a currency symbol, C the three of an ISO code; a symbol shorter than its places leaves them blank on the
    // left, and every symbol sits beside the number, inside the sign.
    QString simbolo;
    if (m_moeda == Moeda::Local || m_moeda == Moeda::Dual)
        simbolo = QStringLiteral("R$");
    else if (m_moeda == Moeda::Iso)
        simbolo = QStringLiteral("BRL");

    qsizetype brancos = 0;
    while (brancos < digitos.size() && digitos[brancos] == u' ')
        ++brancos;
    QString esquerda;
    QString direita;
    switch (m_sinal) {
    case Sinal::Implicito:
        esquerda = negativo ? u'-' : u' ';
        break;
    case Sinal::SInicio:
        esquerda = negativo ? u'-' : u'+';
        break;
    case Sinal::PR:
        esquerda = negativo ? u'<' : u' ';
        direita = negativo ? u'>' : u' ';
        break;
    case Sinal::SFim:
        direita = negativo ? u'-' : u'+';
        break;
    case Sinal::MI:
        direita = negativo ? u'-' : u' ';
        break;
    }
    if (m_dolar)
        esquerda += u'$';
    if (!m_moedaNoFim)
        esquerda += simbolo;
    else
        direita.prepend(simbolo);

    const QString saida = esquerda + digitos.mid(brancos) + direita;
    if (!m_fm)
        return saida.rightJustified(largura());
    qsizetype inicio = 0;
    while (inicio < saida.size() && saida[inicio] == u' ')
        ++inicio;
    qsizetype fim = saida.size();
    while (fim > inicio && saida[fim - 1] == u' ')
        --fim;
    return saida.mid(inicio, fim - inicio);
}

} // namespace korva::labels
