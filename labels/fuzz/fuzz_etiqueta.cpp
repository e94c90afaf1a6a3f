// Fuzzes what a layout row feeds the label: the parameter scanner over its SQL and the template fill over its
// template, with values (hexadecimal Unicode included) taken from the same input.

#include "ModeloZPL.h"
#include "ParametrosSql.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString entrada = QString::fromUtf8(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    const qsizetype corte = entrada.indexOf(QLatin1Char('\n'));
    const QString sql = corte < 0 ? entrada : entrada.left(corte);
    const QString modelo = corte < 0 ? entrada : entrada.mid(corte + 1);

    const QStringList nomes = korva::labels::ParametrosDeclarados(sql, Qt::CaseSensitive);
    QList<QPair<QString, QVariant>> colunas;
    for (const QString &nome : nomes)
        colunas.append({ nome.toUpper(), QVariant(sql.mid(nome.size())) });
    colunas.append({ QStringLiteral("A"), QVariant(modelo.left(64)) });
    colunas.append({ QStringLiteral("A_1"), QVariant(double(tamanho) / 3) });
    const QString texto = korva::labels::PreencherModelo(modelo, colunas);
    // Nothing but placeholders changes: a template without "<<" comes back as it went in.
    if (!modelo.contains(QLatin1String("<<")) && texto != modelo)
        __builtin_trap();
    return 0;
}
