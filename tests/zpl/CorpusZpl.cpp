#include "CorpusZpl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(caminho));
    return f.readAll();
}

// What a box label of the demo plant holds: a value for each placeholder, the box number a Code 128.
QByteArray preencher(QByteArray zpl, QList<QPair<QString, QString>> &codigos)
{
    static const QList<QPair<QByteArray, QByteArray>> valores
        = { { "EMPRESA", "Frigorífico Korva S.A." }, { "SIF", "1234" }, { "DESCRICAO", "PICANHA BOVINA RESFRIADA" },
              { "CODIGO", "10203" }, { "PESO_LIQUIDO", "12,345" }, { "PECAS", "4" }, { "PRODUCAO", "18/12/2026" },
              { "VALIDADE", "17/01/2027" }, { "CAIXA", "000123456789" },
              { "MENSAGEM", "Produto da leitura não pertence a nenhuma ordem de produção aberta nesta linha" },
              { "LEITURA", "0107890123456789" }, { "REGISTRO", "4711" }, { "CRIACAO", "18/12/2026 04:12" },
              // The box label's GS1-128 codes as the label job fills them for this box (GTIN 97891200010021).
              { "GS1_PRODUTO", ">;>8019789120001002131030123451126121817270117" },
              { "GS1_PRODUTO_TEXTO", "(01)97891200010021(3103)012345(11)261218(17)270117" },
              { "GS1_CAIXA", ">;>821000123456789" }, { "GS1_CAIXA_TEXTO", "(21)000123456789" } };
    const bool gs1 = zpl.contains("<<GS1_PRODUTO>>");
    for (const auto &[nome, valor] : valores)
        zpl.replace("<<" + nome + ">>", valor);
    if (zpl.contains("^BC"))
        codigos.append({ QStringLiteral("Code128"), QStringLiteral("000123456789") });
    if (gs1) {
        codigos.append({ QStringLiteral("Code128"),
            QStringLiteral("]C10197891200010021310301234511261218"
                           "17270117") });
        codigos.append({ QStringLiteral("Code128"), QStringLiteral("]C121000123456789") });
    }
    return zpl;
}

} // namespace

QList<RotuloTeste> layoutsDemo()
{
    QList<RotuloTeste> rotulos;
    const QString sql = QString::fromUtf8(ler(QStringLiteral(KORVA_DEMO_SQL)));
    static const QRegularExpression layout(QStringLiteral("'(\\^XA[^']*\\^XZ)'"));
    int n = 0;
    for (const QRegularExpressionMatch &m : layout.globalMatch(sql)) {
        RotuloTeste r;
        const QByteArray zpl = m.captured(1).toUtf8();
        static const QRegularExpression largura(QStringLiteral("\\^PW(\\d+)"));
        // Every demo layout is 100 mm wide: its width tells its resolution.
        r.dpmm = largura.match(QString::fromUtf8(zpl)).captured(1).toInt() / 100;
        r.nome = QStringLiteral("demo%1-%2dpmm").arg(++n).arg(r.dpmm);
        r.zpl = preencher(zpl, r.codigos);
        rotulos.append(r);
    }
    if (rotulos.size() < 6)
        qFatal("the demo plant's layouts were not found in %s", KORVA_DEMO_SQL);
    return rotulos;
}

QList<RotuloTeste> rotulosTeste()
{
    QList<RotuloTeste> rotulos;
    const QDir pasta(QStringLiteral(KORVA_ZPL_CORPUS));
    for (const QString &arquivo : pasta.entryList({ QStringLiteral("*.zpl") }, QDir::Files, QDir::Name)) {
        RotuloTeste r;
        r.nome = QFileInfo(arquivo).baseName();
        r.zpl = ler(pasta.filePath(arquivo));
        static const QRegularExpression codigo(QStringLiteral("\\^FX decodifica: (\\S+) ([^\\^\\r\\n]*)"));
        for (const QRegularExpressionMatch &m : codigo.globalMatch(QString::fromUtf8(r.zpl)))
            r.codigos.append({ m.captured(1), m.captured(2).replace(QLatin1String("\\x1D"), QStringLiteral("\x1D")) });
        r.comparavel = !r.zpl.contains("^FX referencia: não");
        rotulos.append(r);
    }
    if (rotulos.isEmpty())
        qFatal("no corpus in %s", KORVA_ZPL_CORPUS);
    return rotulos + layoutsDemo();
}
