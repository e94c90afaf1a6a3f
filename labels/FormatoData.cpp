#include "FormatoData.h"

#include "ElementosFormato.h"
#include "NumeroEscrito.h"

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

QString numero(qint64 valor, int digitos, bool fm)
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

bool ModeloData::numerico(Tipo tipo)
{
    return tipo > Tipo::Literal && tipo < Tipo::NomeMes;
}

void ModeloData::acrescentarForma(ModeloData &resultado, const char16_t *forma)
{
    resultado.m_elementos.append(interpretar(QString::fromUtf16(forma)).m_elementos);
}

ModeloData ModeloData::interpretar(const QString &modelo)
{
    struct Nome
    {
        const char16_t *texto;
        Tipo tipo;
    };
    // Longer spellings first, so that MONTH is not read as MON followed by TH, nor SSSSS as SS.
    static const Nome nomes[] = {
        { u"SYYYY", Tipo::AnoSinal },
        { u"SYEAR", Tipo::AnoExtensoSinal },
        { u"SCC", Tipo::SeculoSinal },
        { u"SSSSS", Tipo::SegundosDia },
        { u"YYYY", Tipo::Ano4 },
        { u"YEAR", Tipo::AnoExtenso },
        { u"Y,YYY", Tipo::AnoMilhar },
        { u"YYY", Tipo::Ano3 },
        { u"YY", Tipo::Ano2 },
        { u"Y", Tipo::Ano1 },
        { u"RRRR", Tipo::Ano4 },
        { u"RR", Tipo::Ano2 },
        { u"RM", Tipo::MesRomano },
        { u"MONTH", Tipo::NomeMes },
        { u"MON", Tipo::AbreviaturaMes },
        { u"MM", Tipo::Mes },
        { u"MI", Tipo::Minuto },
        { u"DAY", Tipo::NomeDia },
        { u"DDD", Tipo::DiaAno },
        { u"DD", Tipo::Dia },
        { u"DY", Tipo::AbreviaturaDia },
        { u"D", Tipo::DiaSemana },
        { u"HH24", Tipo::Hora24 },
        { u"HH12", Tipo::Hora12 },
        { u"HH", Tipo::Hora12 },
        { u"SS", Tipo::Segundo },
        { u"IYYY", Tipo::AnoIso4 },
        { u"IYY", Tipo::AnoIso3 },
        { u"IY", Tipo::AnoIso2 },
        { u"IW", Tipo::SemanaIso },
        { u"I", Tipo::AnoIso1 },
        { u"WW", Tipo::SemanaAno },
        { u"W", Tipo::SemanaMes },
        { u"Q", Tipo::Trimestre },
        { u"J", Tipo::Juliano },
        { u"CC", Tipo::Seculo },
        { u"A.M.", Tipo::MeridianoPontos },
        { u"P.M.", Tipo::MeridianoPontos },
        { u"AM", Tipo::Meridiano },
        { u"PM", Tipo::Meridiano },
        { u"A.D.", Tipo::EraPontos },
        { u"B.C.", Tipo::EraPontos },
        { u"AD", Tipo::Era },
        { u"BC", Tipo::Era },
        { u"EE", Tipo::Era },
        { u"E", Tipo::Era },
        { u"X", Tipo::Radix },
    };
    // The plant's (Brazilian) short and long date and time forms.
    struct Forma
    {
        const char16_t *texto;
        const char16_t *modelo;
    };
    static const Forma formas[] = {
        { u"DS", u"DD/MM/YYYY" },
        { u"DL", u"FMDay, DD \"de\" Month \"de\" YYYY" },
        { u"TS", u"HH24:MI:SS" },
    };

    ModeloData resultado;
    const QString texto = maiusculasAscii(modelo);
    bool fm = false;
    bool forma = false;
    bool outroElemento = false;
    qsizetype i = 0;
    while (i < texto.size()) {
        const QStringView resto = QStringView(texto).mid(i);
        if (resto.startsWith(u"FM") || resto.startsWith(u"FX")) {
            // FX asks TO_DATE for exact matching; TO_CHAR has nothing to match.
            if (resto[1] == u'M')
                fm = !fm;
            i += 2;
            continue;
        }
        if (texto[i] == u'"') {
            const qsizetype fim = texto.indexOf(u'"', i + 1);
            if (fim < 0)
                modeloInvalido(modelo, QStringLiteral("aspas sem fechamento"));
            resultado.m_elementos.append({ Tipo::Literal, modelo.mid(i + 1, fim - i - 1), fm });
            outroElemento = true;
            i = fim + 1;
            continue;
        }
        if (!texto[i].isLetterOrNumber()) {
            resultado.m_elementos.append({ Tipo::Literal, modelo.mid(i, 1), fm });
            outroElemento = outroElemento || texto[i] != u' ';
            ++i;
            continue;
        }
        const Forma *achouForma = nullptr;
        for (const Forma &f : formas) {
            // DSP is the day of the week spelled.
            if (resto.startsWith(QStringView(f.texto)) && !resto.startsWith(u"DSP"))
                achouForma = &f;
        }
        if (achouForma) {
            acrescentarForma(resultado, achouForma->modelo);
            forma = true;
            i += 2;
            continue;
        }
        const Nome *achado = nullptr;
        for (const Nome &nome : nomes) {
            if (resto.startsWith(QStringView(nome.texto))) {
                achado = &nome;
                break;
            }
        }
        if (!achado)
            modeloInvalido(modelo, QStringLiteral("elemento desconhecido em \"%1\"").arg(modelo.mid(i)));
        Elemento elemento { achado->tipo, QString(), fm };
        // The letter case of a name follows the element's first two letters: MONTH, Month, month.
        if (modelo[i].isLower())
            elemento.caixa = Caixa::Minuscula;
        else if (i + 1 < modelo.size() && modelo[i + 1].isLower())
            elemento.caixa = Caixa::Inicial;
        i += QStringView(achado->texto).size();
        if (numerico(elemento.tipo)) {
            const QStringView sufixo = QStringView(texto).mid(i);
            qsizetype tamanho = 2;
            if (sufixo.startsWith(u"SPTH") || sufixo.startsWith(u"THSP")) {
                elemento.sufixo = Sufixo::ExtensoOrdinal;
                tamanho = 4;
            } else if (sufixo.startsWith(u"SP")) {
                elemento.sufixo = Sufixo::Extenso;
            } else if (sufixo.startsWith(u"TH")) {
                elemento.sufixo = Sufixo::Ordinal;
            }
            if (elemento.sufixo != Sufixo::Nenhum) {
                elemento.sufixoMinusculo = modelo[i].isLower();
                i += tamanho;
            }
        }
        resultado.m_elementos.append(elemento);
        outroElemento = true;
    }
    if (forma && outroElemento)
        modeloInvalido(modelo, QStringLiteral("DS, DL e TS só aceitam um ao outro, separados por espaços"));
    return resultado;
}

QString ModeloData::formatarNumero(const Elemento &elemento, const QDate &data, const QTime &hora) const
{
    int anoIso = data.year();
    const int semanaIso = data.weekNumber(&anoIso);
    qint64 valor = 0;
    int digitos = 2;
    bool sinal = false;
    switch (elemento.tipo) {
    case Tipo::Dia:
        valor = data.day();
        break;
    case Tipo::DiaAno:
        valor = data.dayOfYear();
        digitos = 3;
        break;
    case Tipo::DiaSemana:
        // A Brazilian week starts on Sunday; QDate counts from Monday.
        valor = data.dayOfWeek() % 7 + 1;
        digitos = 1;
        break;
    case Tipo::Mes:
        valor = data.month();
        break;
    case Tipo::Trimestre:
        valor = (data.month() - 1) / 3 + 1;
        digitos = 1;
        break;
    case Tipo::SemanaMes:
        valor = (data.day() - 1) / 7 + 1;
        digitos = 1;
        break;
    case Tipo::SemanaAno:
        valor = (data.dayOfYear() - 1) / 7 + 1;
        break;
    case Tipo::SemanaIso:
        valor = semanaIso;
        break;
    case Tipo::Juliano:
        valor = data.toJulianDay();
        digitos = 7;
        break;
    case Tipo::Seculo:
    case Tipo::SeculoSinal:
        valor = (data.year() - 1) / 100 + 1;
        sinal = elemento.tipo == Tipo::SeculoSinal;
        break;
    case Tipo::Ano4:
    case Tipo::AnoSinal:
    case Tipo::AnoMilhar:
        valor = data.year();
        digitos = 4;
        sinal = elemento.tipo == Tipo::AnoSinal;
        break;
    case Tipo::Ano3:
        valor = data.year() % 1000;
        digitos = 3;
        break;
    case Tipo::Ano2:
        valor = data.year() % 100;
        break;
    case Tipo::Ano1:
        valor = data.year() % 10;
        digitos = 1;
        break;
    case Tipo::AnoIso4:
        valor = anoIso;
        digitos = 4;
        break;
    case Tipo::AnoIso3:
        valor = anoIso % 1000;
        digitos = 3;
        break;
    case Tipo::AnoIso2:
        valor = anoIso % 100;
        break;
    case Tipo::AnoIso1:
        valor = anoIso % 10;
        digitos = 1;
        break;
    case Tipo::Hora12:
        valor = hora.hour() % 12 == 0 ? 12 : hora.hour() % 12;
        break;
    case Tipo::Hora24:
        valor = hora.hour();
        break;
    case Tipo::Minuto:
        valor = hora.minute();
        break;
    case Tipo::Segundo:
        valor = hora.second();
        break;
    case Tipo::SegundosDia:
        valor = hora.msecsSinceStartOfDay() / 1000;
        digitos = 5;
        break;
    default:
        break;
    }

    QString texto;
    switch (elemento.sufixo) {
    case Sufixo::Extenso:
    case Sufixo::ExtensoOrdinal:
        texto = elemento.sufixo == Sufixo::Extenso ? porExtenso(valor) : porExtensoOrdinal(valor);
        if (elemento.caixa == Caixa::Minuscula)
            texto = texto.toLower();
        else if (elemento.caixa == Caixa::Inicial)
            texto = iniciais(texto);
        return texto;
    case Sufixo::Nenhum:
    case Sufixo::Ordinal:
        break;
    }
    if (elemento.tipo == Tipo::AnoMilhar)
        texto = QStringLiteral("%1,%2").arg(valor / 1000).arg(valor % 1000, 3, 10, QLatin1Char('0'));
    else
        texto = numero(valor, digitos, elemento.fm);
    // The years and centuries here are all after Christ: their sign's place is blank.
    if (sinal && !elemento.fm)
        texto.prepend(u' ');
    if (elemento.sufixo == Sufixo::Ordinal) {
        const QString sufixo = sufixoOrdinal(valor);
        texto += elemento.sufixoMinusculo ? sufixo.toLower() : sufixo;
    }
    return texto;
}

QString ModeloData::formatar(const QDateTime &momento) const
{
    const QDate data = momento.date();
    const QTime hora = momento.time();
    if (data.year() < 1 || data.year() > 9999)
        throw Error(QStringLiteral("Data fora do intervalo aceito: ano %1.").arg(data.year()));

    QString saida;
    for (const Elemento &elemento : m_elementos) {
        if (elemento.tipo == Tipo::Literal) {
            saida += elemento.literal;
            continue;
        }
        if (numerico(elemento.tipo)) {
            saida += formatarNumero(elemento, data, hora);
            continue;
        }
        QString nome;
        int largura = 0;
        switch (elemento.tipo) {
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
        case Tipo::MesRomano:
            nome = romano(data.month());
            largura = 4; // VIII
            break;
        case Tipo::Meridiano:
            nome = hora.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case Tipo::MeridianoPontos:
            nome = hora.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M.");
            break;
        // The Portuguese era of the Gregorian calendar, which has no other era name for E and EE; a DATE here
        // is never before Christ.
        case Tipo::Era:
            nome = QStringLiteral("DC");
            break;
        case Tipo::EraPontos:
            nome = QStringLiteral("D.C.");
            break;
        case Tipo::AnoExtenso:
        case Tipo::AnoExtensoSinal:
            nome = anoPorExtenso(data.year());
            if (elemento.tipo == Tipo::AnoExtensoSinal && !elemento.fm)
                nome.prepend(u' ');
            break;
        case Tipo::Radix:
            saida += u','; // the decimal comma, as D prints it
            continue;
        default:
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
