#pragma once

#include <QString>

// The conveyor suppliers a line can run with. Any other value (usually none) is a station with its own serial
// bar-code reader and scale.
namespace korva::station::Fornecedor {

inline const QString Aplipack = QStringLiteral("Aplipack");
inline const QString Asuan = QStringLiteral("Asuan");
inline const QString Torfresma = QStringLiteral("Torfresma");
inline const QString WRAutomacao = QStringLiteral("WR Automação");

// Status while the station waits for the next box, and while it processes one.
QString textoAguardando(const QString &fornecedor);
QString textoProcessando(const QString &fornecedor);

// Suppliers that may send the same reading again: the station keeps the previous one to recognise it.
bool guardaLeituraAnterior(const QString &fornecedor);

} // namespace korva::station::Fornecedor
