#include "MontarColunaCampo.h"

#include "Error.h"

namespace korva::labels {

bool ehColuna(const CampoLayout &campo)
{
    return campo.tipo == u"V" || campo.tipo == u"U";
}

bool ehUnicode(const CampoLayout &campo)
{
    return campo.tipo == u"U";
}

bool geraColuna(const CampoLayout &campo, TipoCampo tipoColuna)
{
    return !ehColuna(campo) || tipoColuna != TipoCampo::Outro;
}

QString nomeColuna(const CampoLayout &campo)
{
    return QLatin1Char('X') + QString::number(campo.ordemRegistro)
        + (ehUnicode(campo) ? QStringLiteral("UNICODE") : QString());
}

TextoServidor MontarColunaCampo(const CampoLayout &campo, const ValorCampo &valor)
{
    TextoServidor base;
    bool numero = false;
    if (!ehColuna(campo)) {
        base = valorNulo(campo.conteudo) ? std::nullopt : textoServidor(campo.conteudo.toString());
    } else {
        switch (valor.tipo) {
        case TipoCampo::Numerico:
            base = toCharNumero(valor.valor, campo.formato);
            numero = true;
            break;
        case TipoCampo::Data:
            base = toCharData(valor.valor, campo.formato);
            break;
        case TipoCampo::Texto:
            base = valorNulo(valor.valor) ? std::nullopt : textoServidor(valor.valor.toString());
            break;
        case TipoCampo::Outro:
            throw Error(
                QStringLiteral("O campo %1 não tem um tipo que a etiqueta imprima.").arg(campo.conteudo.toString()));
        }
    }

    const bool elimina = campo.eliminaEspacoVazio == 1;
    if (campo.fixo == 1 && !elimina) {
        // The statement named the width in its text: a field without one made it fail.
        if (!campo.tamanho.isValid() || campo.tamanho.isNull())
            throw Error(QStringLiteral("Tamanho não informado para o campo %1 de registro fixo.")
                            .arg(campo.conteudo.toString()));
        return rpad(numero ? trim(base) : base, campo.tamanho);
    }
    return elimina ? trim(base) : base;
}

} // namespace korva::labels
