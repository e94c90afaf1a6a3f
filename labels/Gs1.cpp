#include "Gs1.h"

#include <QLocale>

#include <cmath>

namespace korva::labels {

namespace {

bool soDigitos(QStringView texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// GS1 AI encodable character set 82.
bool caractere82(QChar c)
{
    if (c.unicode() > 127)
        return false;
    if (c.isLetterOrNumber())
        return true;
    return QStringView(u"!\"%&'()*+,-./:;<=>?_").contains(c);
}

bool ehData(const QString &ia)
{
    return ia == QLatin1String("11") || ia == QLatin1String("13") || ia == QLatin1String("15")
        || ia == QLatin1String("17");
}

bool ehPeso(const QString &ia)
{
    return ia == QLatin1String("3102") || ia == QLatin1String("3103") || ia == QLatin1String("3302")
        || ia == QLatin1String("3303");
}

QString motivoChave(const QString &dados, int comprimento, const QString &nome)
{
    if (dados.size() != comprimento || !soDigitos(dados))
        return QStringLiteral("%1 \"%2\" deve ter %3 dígitos").arg(nome, dados).arg(comprimento);
    const int digito = DigitoVerificadorGs1(QStringView(dados).left(comprimento - 1));
    if (dados.back().digitValue() != digito)
        return QStringLiteral("%1 %2 com dígito verificador errado (o correto é %3)").arg(nome, dados).arg(digito);
    return {};
}

QString motivoData(const QString &dados)
{
    if (dados.size() != 6 || !soDigitos(dados))
        return QStringLiteral("data \"%1\" deve ter seis dígitos AAMMDD").arg(dados);
    const int mes = dados.mid(2, 2).toInt();
    const int dia = dados.mid(4, 2).toInt();
    // The year only decides February's length: the years readers place YY in today (1977 to 2076) have the leap
    // years of 2000 + YY.
    const int ano = 2000 + dados.left(2).toInt();
    if (mes < 1 || mes > 12)
        return QStringLiteral("data %1 com mês %2 inexistente").arg(dados).arg(mes);
    // A day of 00 stands for the month's last day.
    if (dia != 0 && !QDate(ano, mes, dia).isValid())
        return QStringLiteral("data %1 com dia %2 inexistente").arg(dados).arg(dia);
    return {};
}

QString motivoTexto(const QString &dados)
{
    if (dados.isEmpty())
        return QStringLiteral("valor não informado");
    if (dados.size() > 20)
        return QStringLiteral("\"%1\" tem %2 caracteres, o máximo é 20").arg(dados).arg(dados.size());
    for (QChar c : dados) {
        if (!caractere82(c))
            return QStringLiteral("\"%1\" tem o caractere \"%2\", que o GS1 não permite").arg(dados, QString(c));
    }
    return {};
}

QString pesoTexto(long double quilos, int decimais)
{
    QLocale local(QLocale::Portuguese, QLocale::Brazil);
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(double(quilos), 'f', decimais);
}

// The symbol's characters: identifiers and data, FNC1 (as a null QChar) before the first element and after each
// variable-length element that is not the last.
QList<QChar> caracteres(const QList<ElementoGs1> &elementos)
{
    QList<QChar> cadeia { QChar() };
    for (qsizetype i = 0; i < elementos.size(); ++i) {
        const ElementoGs1 &e = elementos.at(i);
        for (QChar c : e.ia + e.dados)
            cadeia.append(c);
        if (IaGs1Variavel(e.ia) && i + 1 < elementos.size())
            cadeia.append(QChar());
    }
    return cadeia;
}

bool digito(const QList<QChar> &cadeia, qsizetype i)
{
    return i < cadeia.size() && !cadeia.at(i).isNull() && cadeia.at(i).isDigit();
}

qsizetype corridaDigitos(const QList<QChar> &cadeia, qsizetype i)
{
    qsizetype fim = i;
    while (digito(cadeia, fim))
        ++fim;
    return fim - i;
}

} // namespace

bool IaGs1Variavel(const QString &ia)
{
    return ia == QLatin1String("10") || ia == QLatin1String("21");
}

ErroGs1::ErroGs1(QString ia, QString motivo)
    : Error(QStringLiteral("Código GS1-128 inválido no IA (") + ia + QStringLiteral("): ") + motivo
        + QStringLiteral(". A etiqueta não foi impressa."))
    , m_ia(std::move(ia))
    , m_motivo(std::move(motivo))
{ }

int DigitoVerificadorGs1(QStringView digitos)
{
    if (!soDigitos(digitos))
        return -1;
    int soma = 0;
    int peso = 3;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = 4 - peso;
    }
    return (10 - soma % 10) % 10;
}

QString MotivoGs1(const ElementoGs1 &e)
{
    if (e.ia == QLatin1String("00"))
        return motivoChave(e.dados, 18, QStringLiteral("SSCC"));
    if (e.ia == QLatin1String("01"))
        return motivoChave(e.dados, 14, QStringLiteral("GTIN"));
    if (ehData(e.ia))
        return motivoData(e.dados);
    if (ehPeso(e.ia)) {
        if (e.dados.size() != 6 || !soDigitos(e.dados))
            return QStringLiteral("peso \"%1\" deve ter seis dígitos").arg(e.dados);
        return {};
    }
    if (IaGs1Variavel(e.ia))
        return motivoTexto(e.dados);
    return QStringLiteral("identificador de aplicação não suportado");
}

void ValidarSimboloGs1(const QList<ElementoGs1> &elementos)
{
    if (elementos.isEmpty())
        throw ErroGs1(QString(), QStringLiteral("nenhum elemento"));
    QStringList vistos;
    for (const ElementoGs1 &e : elementos) {
        if (vistos.contains(e.ia))
            throw ErroGs1(e.ia, QStringLiteral("o identificador aparece mais de uma vez no código"));
        vistos.append(e.ia);
        const QString motivo = MotivoGs1(e);
        if (!motivo.isEmpty())
            throw ErroGs1(e.ia, motivo);
    }
    // The leading FNC1 is not data; the separators are.
    const qsizetype tamanho = caracteres(elementos).size() - 1;
    if (tamanho > 48)
        throw ErroGs1(elementos.constLast().ia,
            QStringLiteral("o código teria %1 caracteres de dados, o máximo de um GS1-128 é 48").arg(tamanho));
}

QString DadosGtin(const QString &gtin)
{
    const QString limpo = gtin.trimmed();
    if (limpo.isEmpty())
        throw ErroGs1(QStringLiteral("01"), QStringLiteral("o produto não tem GTIN cadastrado"));
    if (!soDigitos(limpo) || !QList<qsizetype> { 8, 12, 13, 14 }.contains(limpo.size()))
        throw ErroGs1(QStringLiteral("01"), QStringLiteral("GTIN \"%1\" deve ter 8, 12, 13 ou 14 dígitos").arg(limpo));
    const QString dados = limpo.rightJustified(14, QLatin1Char('0'));
    const int digito = DigitoVerificadorGs1(QStringView(limpo).chopped(1));
    if (limpo.back().digitValue() != digito)
        throw ErroGs1(QStringLiteral("01"),
            QStringLiteral("GTIN %1 com dígito verificador errado (o correto é %2)").arg(limpo).arg(digito));
    return dados;
}

QString DadosPeso(const QString &ia, long double quilos)
{
    if (!ehPeso(ia))
        throw ErroGs1(ia, QStringLiteral("identificador de peso não suportado"));
    const int decimais = ia.back().digitValue();
    // GS1 would take six zeros; a box of no weight is a weight nobody gave.
    if (!std::isfinite(double(quilos)) || quilos <= 0)
        throw ErroGs1(ia, QStringLiteral("peso %1 kg não informado ou negativo").arg(pesoTexto(quilos, decimais)));
    const long double escalado = std::round(quilos * std::pow(10.0L, decimais));
    if (escalado > 999999.0L)
        throw ErroGs1(ia,
            QStringLiteral("peso %1 kg não cabe em seis dígitos com %2 decimais")
                .arg(pesoTexto(quilos, decimais))
                .arg(decimais));
    return QString::number(qint64(escalado)).rightJustified(6, QLatin1Char('0'));
}

QString DadosData(const QString &ia, const QDate &data, const QDate &hoje)
{
    if (!data.isValid())
        throw ErroGs1(ia, QStringLiteral("data não informada"));
    const int primeiro = hoje.year() - 49;
    const int ultimo = hoje.year() + 50;
    if (data.year() < primeiro || data.year() > ultimo)
        throw ErroGs1(ia,
            QStringLiteral("data %1 fora do intervalo que o código representa (%2 a %3)")
                .arg(data.toString(QStringLiteral("dd/MM/yyyy")))
                .arg(primeiro)
                .arg(ultimo));
    return data.toString(QStringLiteral("yyMMdd"));
}

QString DadosTexto(const QString &ia, const QString &texto)
{
    const QString motivo = motivoTexto(texto);
    if (!motivo.isEmpty())
        throw ErroGs1(ia, motivo);
    return texto;
}

QString DadosSscc(int extensao, const QString &prefixoEmpresa, const QString &referenciaSerial)
{
    const QString ia = QStringLiteral("00");
    const QString prefixo = prefixoEmpresa.trimmed();
    if (prefixo.isEmpty())
        throw ErroGs1(ia, QStringLiteral("a empresa não tem prefixo GS1 cadastrado"));
    if (!soDigitos(prefixo) || prefixo.size() < 4 || prefixo.size() > 12)
        throw ErroGs1(ia, QStringLiteral("prefixo GS1 da empresa \"%1\" deve ter de 4 a 12 dígitos").arg(prefixo));
    if (extensao < 0 || extensao > 9)
        throw ErroGs1(ia, QStringLiteral("dígito de extensão %1 deve ser de 0 a 9").arg(extensao));
    const qsizetype espaco = 16 - prefixo.size();
    if (!soDigitos(referenciaSerial))
        throw ErroGs1(ia, QStringLiteral("número da caixa \"%1\" não é numérico").arg(referenciaSerial));
    if (referenciaSerial.size() > espaco)
        throw ErroGs1(ia,
            QStringLiteral("número da caixa %1 tem %2 dígitos e a referência serial do SSCC tem %3")
                .arg(referenciaSerial)
                .arg(referenciaSerial.size())
                .arg(espaco));
    const QString semDigito
        = QString::number(extensao) + prefixo + referenciaSerial.rightJustified(espaco, QLatin1Char('0'));
    return semDigito + QString::number(DigitoVerificadorGs1(semDigito));
}

QString CampoBCGs1(const QList<ElementoGs1> &elementos)
{
    const QList<QChar> cadeia = caracteres(elementos);
    QString campo = QStringLiteral(">;");
    bool subconjuntoC = true;
    qsizetype i = 0;
    while (i < cadeia.size()) {
        const QChar c = cadeia.at(i);
        if (c.isNull()) {
            campo += QStringLiteral(">8");
            ++i;
            continue;
        }
        if (subconjuntoC) {
            if (digito(cadeia, i) && digito(cadeia, i + 1)) {
                campo += c;
                campo += cadeia.at(i + 1);
                i += 2;
                continue;
            }
            campo += QStringLiteral(">6");
            subconjuntoC = false;
            continue;
        }
        const qsizetype corrida = corridaDigitos(cadeia, i);
        // Four digits or more are shorter as pairs; an odd run leaves its first digit in subset B.
        if (corrida >= 4) {
            if (corrida % 2 == 1) {
                campo += c;
                ++i;
            }
            campo += QStringLiteral(">5");
            subconjuntoC = true;
            continue;
        }
        // ">" is ZPL's invocation character: in subset B it is written ">0".
        campo += c == QLatin1Char('>') ? QStringLiteral(">0") : QString(c);
        ++i;
    }
    return campo;
}

QString TextoLegivelGs1(const QList<ElementoGs1> &elementos)
{
    QString texto;
    for (const ElementoGs1 &e : elementos)
        texto += QLatin1Char('(') + e.ia + QLatin1Char(')') + e.dados;
    return texto;
}

QString DadosTransmitidosGs1(const QList<ElementoGs1> &elementos)
{
    QString dados;
    const QList<QChar> cadeia = caracteres(elementos);
    for (qsizetype i = 1; i < cadeia.size(); ++i)
        dados += cadeia.at(i).isNull() ? QChar(29) : cadeia.at(i);
    return dados;
}

} // namespace korva::labels
