#include "FormatoData.h"

#include "ElementosFormato.h"

#include "Error.h"

#include <array>

namespace korva::labels {

namespace {

const std::array<QString, 12> meses = {
    QStringLiteral("JANEIRO"),
    QStringLiteral("FEVEREIRO"),
    QStringLiteral("MARÇO"),
    QStringLiteral("ABRIL"),
    QStringLiteral("MAIO"),
    QStringLiteral("JUNHO"),
    QStringLiteral("JULHO"),
    QStringLiteral("AGOSTO"),
    QStringLiteral("SETEMBRO"),
    QStringLiteral("OUTUBRO"),
    QStringLiteral("NOVEMBRO"),
    QStringLiteral("DEZEMBRO"),
};
const std::array<QString, 12> abreviaturasMeses = {
    QStringLiteral("JAN"),
    QStringLiteral("FEV"),
    QStringLiteral("MAR"),
    QStringLiteral("ABR"),
    QStringLiteral("MAI"),
    QStringLiteral("JUN"),
    QStringLiteral("JUL"),
    QStringLiteral("AGO"),
    QStringLiteral("SET"),
    QStringLiteral("OUT"),
    QStringLiteral("NOV"),
    QStringLiteral("DEZ"),
};
// Monday first, as QDate::dayOfWeek counts.
const std::array<QString, 7> dias = {
    QStringLiteral("SEGUNDA-FEIRA"),
    QStringLiteral("TERÇA-FEIRA"),
    QStringLiteral("QUARTA-FEIRA"),
    QStringLiteral("QUINTA-FEIRA"),
    QStringLiteral("SEXTA-FEIRA"),
    QStringLiteral("SÁBADO"),
    QStringLiteral("DOMINGO"),
};
const std::array<QString, 7> abreviaturasDias = {
    QStringLiteral("SEG"),
    QStringLiteral("TER"),
    QStringLiteral("QUA"),
    QStringLiteral("QUI"),
    QStringLiteral("SEX"),
    QStringLiteral("SÁB"),
    QStringLiteral("DOM"),
};
constexpr int larguraMes = 9; // FEVEREIRO
constexpr int larguraDia = 13; // SEGUNDA-FEIRA

[[noreturn]] void modeloInvalido(const QString &modelo, const QString &motivo)
{
    throw Error(QStringLiteral("Formato de data \"%1\" inválido: %2.").arg(modelo, motivo));
}

QString numero(int valor, int digitos, bool fm)
{
    return fm ? QString::number(valor) : QStringLiteral("%1").arg(valor, digitos, 10, QLatin1Char('0'));
}

// Every word of the name with its first letter upper-cased ("Segunda-Feira").
QString iniciais(const QString &nome)
{
    QString resultado = nome.toLower();
    bool inicioPalavra = true;
    for (QChar &c : resultado) {
        if (c.isLetterOrNumber()) {
            if (inicioPalavra)
                c = c.toUpper();
            inicioPalavra = false;
        } else {
            inicioPalavra = true;
        }
    }
    return resultado;
}

} // namespace

ModeloData ModeloData::interpretar(const QString &modelo)
{
    struct Nome
    {
        const char16_t *texto;
        Tipo tipo;
    };
    // Longer spellings first, so that MONTH is not read as MON followed by TH.
    static const Nome nomes[] = {
        { u"YYYY", Tipo::Ano4 },
        { u"YYY", Tipo::Ano3 },
        { u"YY", Tipo::Ano2 },
        { u"Y", Tipo::Ano1 },
        { u"RRRR", Tipo::Ano4 },
        { u"RR", Tipo::Ano2 },
        { u"MONTH", Tipo::NomeMes },
        { u"MON", Tipo::AbreviaturaMes },
        { u"MM", Tipo::Mes },
        { u"MI", Tipo::Minuto },
        { u"DAY", Tipo::NomeDia },
        { u"DD", Tipo::Dia },
        { u"DY", Tipo::AbreviaturaDia },
        { u"HH24", Tipo::Hora24 },
        { u"HH12", Tipo::Hora12 },
        { u"HH", Tipo::Hora12 },
        { u"SS", Tipo::Segundo },
    };

    ModeloData resultado;
    const QString texto = maiusculasAscii(modelo);
    bool fm = false;
    qsizetype i = 0;
    while (i < texto.size()) {
        const QStringView resto = QStringView(texto).mid(i);
        if (resto.startsWith(u"FM")) {
            fm = !fm;
            i += 2;
            continue;
        }
        if (texto[i] == u'"') {
            const qsizetype fim = texto.indexOf(u'"', i + 1);
            if (fim < 0)
                modeloInvalido(modelo, QStringLiteral("aspas sem fechamento"));
            resultado.m_elementos.append({ Tipo::Literal, modelo.mid(i + 1, fim - i - 1), fm, Caixa::Maiuscula });
            i = fim + 1;
            continue;
        }
        if (!texto[i].isLetterOrNumber()) {
            resultado.m_elementos.append({ Tipo::Literal, modelo.mid(i, 1), fm, Caixa::Maiuscula });
            ++i;
            continue;
        }
        const Nome *achado = nullptr;
        for (const Nome &nome : nomes) {
            if (resto.startsWith(QStringView(nome.texto))) {
                achado = &nome;
                break;
            }
        }
        if (!achado) {
            modeloInvalido(modelo, QStringLiteral("elemento desconhecido em \"%1\"").arg(modelo.mid(i)));
        }
        // The letter case of a name follows the element's first two letters: MONTH, Month, month.
        Caixa caixa = Caixa::Maiuscula;
        if (modelo[i].isLower())
            caixa = Caixa::Minuscula;
        else if (i + 1 < modelo.size() && modelo[i + 1].isLower())
            caixa = Caixa::Inicial;
        resultado.m_elementos.append({ achado->tipo, QString(), fm, caixa });
        i += QStringView(achado->texto).size();
    }
    return resultado;
}

QString ModeloData::formatar(const QDateTime &momento) const
{
    const QDate data = momento.date();
    const QTime hora = momento.time();
    if (data.year() < 1 || data.year() > 9999)
        throw Error(QStringLiteral("Data fora do intervalo aceito: ano %1.").arg(data.year()));

    QString saida;
    for (const Elemento &elemento : m_elementos) {
        QString nome;
        int largura = 0;
        switch (elemento.tipo) {
        case Tipo::Literal:
            saida += elemento.literal;
            continue;
        case Tipo::Dia:
            saida += numero(data.day(), 2, elemento.fm);
            continue;
        case Tipo::Mes:
            saida += numero(data.month(), 2, elemento.fm);
            continue;
        case Tipo::Ano4:
            saida += numero(data.year(), 4, elemento.fm);
            continue;
        case Tipo::Ano3:
            saida += numero(data.year() % 1000, 3, elemento.fm);
            continue;
        case Tipo::Ano2:
            saida += numero(data.year() % 100, 2, elemento.fm);
            continue;
        case Tipo::Ano1:
            saida += numero(data.year() % 10, 1, elemento.fm);
            continue;
        case Tipo::Hora12:
            saida += numero(hora.hour() % 12 == 0 ? 12 : hora.hour() % 12, 2, elemento.fm);
            continue;
        case Tipo::Hora24:
            saida += numero(hora.hour(), 2, elemento.fm);
            continue;
        case Tipo::Minuto:
            saida += numero(hora.minute(), 2, elemento.fm);
            continue;
        case Tipo::Segundo:
            saida += numero(hora.second(), 2, elemento.fm);
            continue;
        case Tipo::NomeMes:
            nome = meses[data.month() - 1];
            largura = larguraMes;
            break;
        case Tipo::AbreviaturaMes:
            nome = abreviaturasMeses[data.month() - 1];
            break;
        case Tipo::NomeDia:
            nome = dias[data.dayOfWeek() - 1];
            largura = larguraDia;
            break;
        case Tipo::AbreviaturaDia:
            nome = abreviaturasDias[data.dayOfWeek() - 1];
            break;
        }
        if (elemento.caixa == Caixa::Minuscula)
            nome = nome.toLower();
        else if (elemento.caixa == Caixa::Inicial)
            nome = iniciais(nome);
        saida += elemento.fm ? nome : nome.leftJustified(largura);
    }
    return saida;
}

} // namespace korva::labels
