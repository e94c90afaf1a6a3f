#include "OpcoesLinha.h"

#include <QCommandLineParser>

namespace korva::linha {

void adicionarOpcoes(QCommandLineParser &parser)
{
    parser.addOptions({
        { QStringLiteral("linha"), QStringLiteral("The line to run (id_linha_producao)."), QStringLiteral("id") },
        { QStringLiteral("caixas"), QStringLiteral("Boxes to feed (default 100 unless --segundos)."),
            QStringLiteral("n") },
        { QStringLiteral("segundos"), QStringLiteral("Run this long."), QStringLiteral("s") },
        { QStringLiteral("taxa"), QStringLiteral("Boxes a second (default 0: the next once the station answers)."),
            QStringLiteral("n") },
        { QStringLiteral("empresa"), QStringLiteral("Company of the session (default 1)."), QStringLiteral("code") },
        { QStringLiteral("estacao"), QStringLiteral("Station name (default: this machine's)."),
            QStringLiteral("name") },
        { QStringLiteral("processo"),
            QStringLiteral("The manual-weighing process (default: the line's first, as the window; 0: none)."),
            QStringLiteral("id") },
        { QStringLiteral("porta"), QStringLiteral("The conveyor port the station listens on (default: the line's)."),
            QStringLiteral("port") },
        { QStringLiteral("json"), QStringLiteral("Print the figures as one JSON object.") },
        { QStringLiteral("sem-etiqueta"), QStringLiteral("Record the boxes without their label job.") },
        { QStringLiteral("impressora-da-estacao"),
            QStringLiteral("Print on the station's own printer (default: a listener of the runner on loopback).") },
        { QStringLiteral("externo"), QStringLiteral("Feed nothing: an external simulator feeds the line.") },
        { QStringLiteral("leitor-fifo"),
            QStringLiteral("A serial line: write each box's reader text to this FIFO (tools/sim/demo-serial.sh)."),
            QStringLiteral("path") },
        { QStringLiteral("falha"),
            QStringLiteral("Put a fault to the run: banco (PostgreSQL ends the plant's sessions and refuses new ones), "
                           "impressora (the printer goes away), esteira (the conveyor drops its connection), "
                           "rede-banco, rede-esteira, rede-impressora (the network to that peer fails as "
                           "--falha-modo says), failover (the primary stops, the standby is promoted)."),
            QStringLiteral("kind") },
        { QStringLiteral("falha-modo"),
            QStringLiteral("How the network fails: silencio (nothing goes through, nothing is closed; default), "
                           "corta (connections closed, new ones refused), lento=<ms> (each chunk delayed)."),
            QStringLiteral("mode") },
        { QStringLiteral("standby"),
            QStringLiteral("The folder of the primary and standby that tools/sim/pg-standby.sh made (failover)."),
            QStringLiteral("folder") },
        { QStringLiteral("caos"),
            QStringLiteral("Run this many minutes at 2 boxes a second (or --taxa) with random faults at random "
                           "moments, then check the rows."),
            QStringLiteral("minutes") },
        { QStringLiteral("semente"),
            QStringLiteral("The chaos run's seed (default 1): the same seed, the same faults."), QStringLiteral("n") },
        { QStringLiteral("falha-apos"), QStringLiteral("The fault comes after this many boxes (default: half)."),
            QStringLiteral("n") },
        { QStringLiteral("falha-segundos"), QStringLiteral("The fault lasts this long (default 3)."),
            QStringLiteral("s") },
        { QStringLiteral("falha-atraso"),
            QStringLiteral("The fault comes this many milliseconds after its box count (default 0): a network fault "
                           "then catches the next box inside its transaction."),
            QStringLiteral("ms") },
        { QStringLiteral("plc-fifo"),
            QStringLiteral("An Asuan line: feed the running PLC the station's parameters name through this FIFO "
                           "(tools/sim/plc/demo-plc.sh) instead of a PLC of the run's own."),
            QStringLiteral("path") },
        { QStringLiteral("plc-seguranca"),
            QStringLiteral("An Asuan line: the run's own PLC offers secured endpoints only, and the station reaches "
                           "it with this policy and mode (Basic256Sha256:SignAndEncrypt), trusting its certificate "
                           "for the run only."),
            QStringLiteral("policy:mode") },
        { QStringLiteral("criar-pre-etiquetas"),
            QStringLiteral("Add the free pre-labels the run lacks to the plant (copies of the line's last one).") },
    });
}

QString lerOpcoes(const QCommandLineParser &parser, Opcoes &opcoes)
{
    const auto numero = [&](const QString &nome, double minimo, double &valor) {
        if (!parser.isSet(nome))
            return true;
        bool ok = false;
        valor = parser.value(nome).toDouble(&ok);
        return ok && valor >= minimo;
    };
    double linha = 0, caixas = 0, empresa = 1, porta = 0, processo = -1;
    if (!parser.isSet(QStringLiteral("linha")) || !numero(QStringLiteral("linha"), 1, linha))
        return QStringLiteral("give the line to run: --linha <id_linha_producao>");
    if (!numero(QStringLiteral("caixas"), 1, caixas))
        return QStringLiteral("--caixas takes a number of boxes, 1 or more");
    if (!numero(QStringLiteral("segundos"), 0.001, opcoes.segundos))
        return QStringLiteral("--segundos takes a time in seconds, above 0");
    if (!numero(QStringLiteral("taxa"), 0, opcoes.taxa))
        return QStringLiteral("--taxa takes boxes a second (0: as fast as the station takes them)");
    if (!numero(QStringLiteral("empresa"), 1, empresa))
        return QStringLiteral("--empresa takes a company code");
    if (!numero(QStringLiteral("porta"), 0, porta) || porta > 65535)
        return QStringLiteral("--porta takes a TCP port");
    if (!numero(QStringLiteral("processo"), 0, processo))
        return QStringLiteral("--processo takes a process id (0: none)");
    opcoes.processo = qint64(processo);
    opcoes.linha = qint64(linha);
    opcoes.caixas = int(caixas);
    opcoes.empresa = int(empresa);
    opcoes.porta = quint16(porta);
    if (opcoes.caixas == 0 && opcoes.segundos == 0)
        opcoes.caixas = 100;
    opcoes.json = parser.isSet(QStringLiteral("json"));
    opcoes.semEtiqueta = parser.isSet(QStringLiteral("sem-etiqueta"));
    opcoes.impressoraDaEstacao = parser.isSet(QStringLiteral("impressora-da-estacao"));
    opcoes.externo = parser.isSet(QStringLiteral("externo"));
    opcoes.criarPreEtiquetas = parser.isSet(QStringLiteral("criar-pre-etiquetas"));
    opcoes.fifoLeitor = parser.value(QStringLiteral("leitor-fifo"));
    opcoes.fifoPlc = parser.value(QStringLiteral("plc-fifo"));
    opcoes.segurancaPlc = parser.value(QStringLiteral("plc-seguranca"));
    if (!opcoes.segurancaPlc.isEmpty() && opcoes.segurancaPlc.count(QLatin1Char(':')) != 1)
        return QStringLiteral("--plc-seguranca takes a policy and a mode: Basic256Sha256:SignAndEncrypt");
    opcoes.estacao = parser.value(QStringLiteral("estacao"));
    opcoes.standby = parser.value(QStringLiteral("standby"));
    if (parser.isSet(QStringLiteral("falha")) && parser.isSet(QStringLiteral("caos")))
        return QStringLiteral("--falha puts one fault, --caos random ones: give one of them");
    if (parser.isSet(QStringLiteral("falha"))) {
        opcoes.falha.tipo = FalhaLinha::deNome(parser.value(QStringLiteral("falha")));
        if (opcoes.falha.tipo == FalhaLinha::Nenhuma)
            return QStringLiteral("--falha takes banco, impressora, esteira, rede-banco, rede-esteira, "
                                  "rede-impressora or failover");
        double apos = opcoes.caixas / 2, segundos = 3;
        if (!numero(QStringLiteral("falha-apos"), 0, apos))
            return QStringLiteral("--falha-apos takes a number of boxes");
        if (!numero(QStringLiteral("falha-segundos"), 0.1, segundos))
            return QStringLiteral("--falha-segundos takes a time in seconds");
        double atraso = 0;
        if (!numero(QStringLiteral("falha-atraso"), 0, atraso))
            return QStringLiteral("--falha-atraso takes milliseconds");
        opcoes.falhaApos = qsizetype(apos);
        opcoes.falhaAtrasoMs = int(atraso);
        opcoes.falha.milissegundos = int(segundos * 1000);
    }
    if (parser.isSet(QStringLiteral("falha-modo"))) {
        opcoes.falha.modo = FalhaLinha::modoDeNome(parser.value(QStringLiteral("falha-modo")));
        if (opcoes.falha.modo.isEmpty())
            return QStringLiteral("--falha-modo takes silencio, corta or lento=<ms>");
    }
    if (parser.isSet(QStringLiteral("caos"))) {
        double semente = 1;
        if (!numero(QStringLiteral("caos"), 0.1, opcoes.caosMinutos))
            return QStringLiteral("--caos takes the run's minutes");
        if (!numero(QStringLiteral("semente"), 0, semente) || semente > 4294967295.0)
            return QStringLiteral("--semente takes a whole number");
        opcoes.semente = quint32(semente);
        // A line at a real line's pace, long enough for the faults: the boxes a rate of 2 a second takes.
        opcoes.segundos = opcoes.caosMinutos * 60;
        if (opcoes.taxa == 0)
            opcoes.taxa = 2;
        if (!parser.isSet(QStringLiteral("caixas")))
            opcoes.caixas = int(opcoes.segundos * opcoes.taxa) + 10;
    }
    return {};
}

} // namespace korva::linha
