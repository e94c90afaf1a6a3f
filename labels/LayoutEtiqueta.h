#pragma once

#include "Aliases.h"
#include "MontarColunaCampo.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace korva::labels {

// The header of a label layout (KORVA_VEN.LAYOUT_EXP).
struct CabecalhoLayout
{
    double id = 0;
    QString descricao;
    QString sql;
    // 0 = inactive.
    int ativo = 1;
    // A template layout: a ZPL program per printer resolution with <<COLUMN>> placeholders.
    bool novoLayout = false;
    QString layoutEtiqueta;
    QString layoutEtiqueta300dpi;
    QString layoutEtiqueta600dpi;
};

// The layout's header; nullopt when there is no such layout.
std::optional<CabecalhoLayout> LerCabecalhoLayout(double id, const QString &alias = db::DataBase);

// The fields of a classic layout (KORVA_VEN.LAYOUT_EXP_CAMPO) with the settings of their records
// (KORVA_VEN.LAYOUT_EXP_REGISTRO), in record order, then field order.
QList<CampoLayout> LerCamposLayout(double id, const QString &alias = db::DataBase);

// The station's label printer resolution: RESOLUCAO_IMPRESSORA_ZEBRA of its peripheral parameters for the connected
// company. "1" (203 dpi) when the station has no row or the value is blank. Throws korva::Error for any other value
// than "1", "2" or "3".
QString ResolucaoImpressora(const QString &alias = db::DataBase);

// The template of a resolution code; throws korva::Error for a code other than "1", "2" or "3".
QString ModeloDaResolucao(const CabecalhoLayout &layout, const QString &codigo);

// The data statement of a layout (its SQL or a job's override), to run as the one statement it must be, read-only
// and bounded (db::ConsultaSomenteLeitura): without a final ";". Throws korva::Error when the text holds another
// statement.
QString ComandoDadosLayout(const QString &sql, double id);

// The message for a resolution code the plant does not know.
QString mensagemResolucaoInvalida(const QString &codigo);

} // namespace korva::labels
