#include "AnalisadorZpl.h"

namespace korva::zpl {

namespace {

QByteArray semQuebras(QByteArray bytes)
{
    bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return bytes;
}

bool ehDados(const QByteArray &nome)
{
    // Field data runs to the next format prefix: a tilde is part of the text there.
    return nome == "^FD" || nome == "^FV" || nome == "^FX" || nome == "^SN";
}

// ^GFB and ^GFC carry their byte count of raw binary after the fourth comma: those bytes may hold any prefix.
qsizetype fimBinario(const QByteArray &texto, qsizetype inicio)
{
    qsizetype virgulas = 0;
    qsizetype i = inicio;
    qsizetype virgula[2] = { -1, -1 };
    for (; i < texto.size() && virgulas < 4; ++i) {
        if (texto[i] == ',') {
            if (virgulas < 2)
                virgula[virgulas] = i;
            ++virgulas;
        } else if (texto[i] == '^' || texto[i] == '~') {
            return -1;
        }
    }
    if (virgulas < 4 || virgula[0] < 0 || virgula[1] < 0)
        return -1;
    bool ok = false;
    const qlonglong total = texto.mid(virgula[0] + 1, virgula[1] - virgula[0] - 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0)
        return -1;
    return qMin<qlonglong>(texto.size(), i + total);
}

} // namespace

QList<ComandoZpl> analisarZpl(const QByteArray &texto)
{
    QList<ComandoZpl> comandos;
    char formato = '^';
    char controle = '~';
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && texto[i] != formato && texto[i] != controle)
        ++i;
    while (i < n) {
        if (texto[i] != formato && texto[i] != controle) {
            ++i; // after a prefix change, the old prefix is plain text
            continue;
        }
        ComandoZpl comando;
        comando.posicao = i;
        const char prefixo = texto[i] == formato ? '^' : '~';
        ++i;
        // Line breaks between a prefix and its name are as invisible to a printer as anywhere else.
        QByteArray nome(1, prefixo);
        while (i < n && nome.size() < 3) {
            const char c = texto[i];
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c == formato || c == controle)
                break;
            nome += char(QChar::toUpper(uchar(c)));
            ++i;
            if (nome == "^A")
                break; // the font name follows ^A directly: "^A0N,30,30", "^A@N,..."
        }
        if (nome == "^A" && i < n && texto[i] == '@') {
            nome += '@';
            ++i;
        }
        comando.nome = nome;
        qsizetype fim = -1;
        if (nome == "^GF" && i < n
            && (QChar::toUpper(uchar(texto[i])) == 'B' || QChar::toUpper(uchar(texto[i])) == 'C'))
            fim = fimBinario(texto, i);
        if (fim >= 0) {
            comando.parametros = texto.mid(i, fim - i);
            i = fim;
        } else {
            const bool dados = ehDados(nome);
            qsizetype j = i;
            while (j < n && texto[j] != formato && (dados || texto[j] != controle))
                ++j;
            comando.parametros = semQuebras(texto.mid(i, j - i));
            i = j;
        }
        if ((nome == "^CC" || nome == "~CC") && !comando.parametros.isEmpty())
            formato = comando.parametros[0];
        else if ((nome == "^CT" || nome == "~CT") && !comando.parametros.isEmpty())
            controle = comando.parametros[0];
        comandos.append(std::move(comando));
    }
    return comandos;
}

QList<QByteArray> dividirParametros(const QByteArray &parametros, qsizetype maximo)
{
    QList<QByteArray> partes;
    qsizetype inicio = 0;
    while (partes.size() < maximo - 1) {
        const qsizetype virgula = parametros.indexOf(',', inicio);
        if (virgula < 0)
            break;
        partes.append(parametros.mid(inicio, virgula - inicio));
        inicio = virgula + 1;
    }
    partes.append(parametros.mid(inicio));
    return partes;
}

} // namespace korva::zpl
