#include "TipoCampo.h"

namespace korva::labels {

TipoCampo tipoDeclarado(const QString &declaracao)
{
    const QString tipo = declaracao.toUpper();
    if (tipo.isEmpty())
        return TipoCampo::Texto;
    if (tipo.contains(u"DATE") || tipo.contains(u"TIMESTAMP"))
        return TipoCampo::Data;
    // A time of day alone: the original server had no such type, and PostgreSQL's is no date either.
    if (tipo.contains(u"TIME") || tipo.contains(u"BOOL"))
        return TipoCampo::Outro;
    if (tipo.contains(u"INT"))
        return TipoCampo::Numerico;
    if (tipo.contains(u"CHAR") || tipo.contains(u"CLOB") || tipo.contains(u"TEXT"))
        return TipoCampo::Texto;
    if (tipo.contains(u"BLOB") || tipo.contains(u"BYTEA"))
        return TipoCampo::Outro;
    if (tipo.contains(u"REAL") || tipo.contains(u"FLOA") || tipo.contains(u"DOUB") || tipo.contains(u"NUMERIC")
        || tipo.contains(u"DECIMAL") || tipo.contains(u"NUMBER"))
        return TipoCampo::Numerico;
    // PostgreSQL reports the types it does not map (uuid, json...) as text; so does this rule.
    return TipoCampo::Texto;
}

TipoCampo tipoInformado(QMetaType tipo)
{
    switch (tipo.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return TipoCampo::Numerico;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return TipoCampo::Data;
    case QMetaType::QString:
    case QMetaType::UnknownType:
        return TipoCampo::Texto;
    default:
        return TipoCampo::Outro;
    }
}

TipoCampo tipoDoValor(const QVariant &valor)
{
    return tipoInformado(valor.metaType());
}

} // namespace korva::labels
