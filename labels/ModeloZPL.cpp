#include "ModeloZPL.h"

#include "CommonRoutines.h"
#include "Query.h"

#include <QLocale>
#include <QRegularExpression>

namespace korva::labels {

QStringList NomesColunas(const QSqlRecord &registro)
{
    QStringList nomes;
    for (int i = 0; i < registro.count(); ++i) {
        const QString base = registro.fieldName(i).toUpper();
        QString nome = base;
        for (int sufixo = 1; nomes.contains(nome); ++sufixo)
            nome = base + QLatin1Char('_') + QString::number(sufixo);
        nomes.append(nome);
    }
    return nomes;
}

QString ValorComoTexto(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    QDateTime data;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale local = QLocale(QLocale::Portuguese, QLocale::Brazil);
        local.setNumberOptions(QLocale::OmitGroupSeparator);
        return local.toString(valor.toDouble(), 'g', 15);
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        data = db::Query::toDateTime(valor);
        break;
    case QMetaType::QString: {
        // SQLite keeps date-times as the layer's text; they print as dates, as the server's do.
        static const QRegularExpression textoData(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?)?$"));
        if (!textoData.match(valor.toString()).hasMatch())
            return valor.toString();
        data = db::Query::toDateTime(valor);
        break;
    }
    default:
        return valor.toString();
    }
    if (!data.isValid())
        return valor.toString();
    if (data.time() == QTime(0, 0))
        return data.toString(QStringLiteral("dd/MM/yyyy"));
    return data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString PreencherModelo(const QString &modelo, const QList<QPair<QString, QVariant>> &colunas)
{
    QString texto = modelo;
    for (const auto &[nome, valor] : colunas) {
        const QString marcador = QStringLiteral("<<") + nome + QStringLiteral(">>");
        if (texto.contains(marcador))
            texto.replace(marcador, ValorComoTexto(valor), Qt::CaseInsensitive);
        const QString unicode = QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>");
        if (texto.contains(unicode))
            texto.replace(unicode, db::HexParaTexto(valor.toString().toLatin1()), Qt::CaseInsensitive);
    }
    return texto;
}

} // namespace korva::labels
