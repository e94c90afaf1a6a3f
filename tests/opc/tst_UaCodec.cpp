// The OPC UA client's pieces that need no server: node ids and addresses as the settings give them, the binary
// encoding, the reassembly of chunked answers and the refusal of malformed ones, and the value conversions of the
// library's writes and time stamps.

#include "OpcValues.h"
#include "UaChunks.h"
#include "UaSocket.h"

#include <QTest>

using namespace korva::opc;

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr int64_t agora = 133500000000000000LL; // 2024-01-19, as an OPC UA DateTime

// A ReadResponse with one text value, as a server sends it.
std::string respostaDeLeitura(const std::string &texto)
{
    ua::Encoder e;
    e.nodeId(ua::NodeId::fromNumeric(0, ua::encoding::ReadResponse));
    e.int64(agora);
    e.uint32(7); // request handle
    e.uint32(ua::status::Good);
    e.byte(0); // no diagnostics
    e.int32(-1); // string table
    e.emptyExtensionObject();
    e.int32(1);
    e.byte(0x01 | 0x04); // value and source time stamp
    e.byte(uint8_t(ua::BuiltinType::String));
    e.string(texto);
    e.int64(agora);
    e.int32(-1); // diagnostic infos
    return std::move(e.bytes());
}

// The chunks of a server's answer to request 9 on channel 5, in buffers of the given size.
std::string emBlocos(const std::string &corpo, uint32_t tamanhoDoBloco, uint32_t sequencia = 100)
{
    ua::ChannelSecurity semSeguranca;
    semSeguranca.setToken(1, {});
    ua::TransportLimits limites;
    limites.receiveBufferSize = tamanhoDoBloco;
    std::string bytes;
    for (const auto &bloco : ua::encodeChunks("MSG", 5, semSeguranca, sequencia, 9, corpo, limites))
        bytes += bloco;
    return bytes;
}

// A chunk with its header as given: type and kind, the size the header claims, the rest.
std::string bloco(std::string_view tipo, uint32_t tamanho, std::string_view resto = {})
{
    ua::Encoder e;
    e.raw(tipo);
    e.uint32(tamanho);
    e.raw(resto);
    return std::move(e.bytes());
}

} // namespace

class tst_UaCodec : public QObject
{
    Q_OBJECT

private slots:
    void nodeIdsEmTextoEEmBinario_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("normalizado"); // empty: not a node id
        QTest::newRow("string") << "ns=2;s=Esteira.LeituraPronta"
                                << "ns=2;s=Esteira.LeituraPronta";
        QTest::newRow("nome simples") << "Esteira.Leitura[3]"
                                      << "ns=2;s=Esteira.Leitura[3]";
        QTest::newRow("numérico curto") << "i=85"
                                        << "i=85";
        QTest::newRow("numérico médio") << "ns=1;i=1000"
                                        << "ns=1;i=1000";
        QTest::newRow("numérico longo") << "ns=300;i=70000"
                                        << "ns=300;i=70000";
        QTest::newRow("guid") << "ns=3;g=09087e75-8e5e-499b-954f-f2a9603db28a"
                              << "ns=3;g=09087e75-8e5e-499b-954f-f2a9603db28a";
        QTest::newRow("opaco") << "ns=4;b=AQID"
                               << "ns=4;b=AQID";
        QTest::newRow("string no ns 0") << "s=Texto"
                                        << "s=Texto";
        QTest::newRow("ns vazio") << "ns=;i=1"
                                  << "";
        QTest::newRow("ns grande demais") << "ns=70000;i=1"
                                          << "";
        QTest::newRow("número inválido") << "i=abc"
                                         << "";
        QTest::newRow("tipo desconhecido") << "ns=2;x=1"
                                           << "";
        QTest::newRow("guid inválido") << "g=nope"
                                       << "";
        QTest::newRow("guid com traços a mais") << "ns=1;g=09087e75-8e5e-499b-954f-087e75-8e5e-"
                                                << "";
        QTest::newRow("vazio") << ""
                               << "";
    }
    void nodeIdsEmTextoEEmBinario()
    {
        QFETCH(QString, texto);
        QFETCH(QString, normalizado);
        const auto node = ua::parseNodeId(texto.toStdString(), 2);
        QCOMPARE(node.has_value(), !normalizado.isEmpty());
        if (!node)
            return;
        QCOMPARE(QString::fromStdString(node->toString()), normalizado);
        ua::Encoder e;
        e.nodeId(*node);
        ua::Decoder d(e.bytes());
        QVERIFY(d.nodeId() == *node);
        QCOMPARE(d.remaining(), 0u);
    }

    void nomeDoItemVoltaAoMesmoNode()
    {
        // A string id that reads as a node id keeps its prefix, so that it names the same node again.
        for (const auto &id : { "Esteira.LeituraPronta", "i=5", "ns=1;s=x" }) {
            const auto node = ua::NodeId::fromString(2, id);
            QVERIFY(ua::parseNodeId(ua::itemName(node, 2), 2) == node);
        }
        QCOMPARE(QString::fromStdString(ua::itemName(ua::NodeId::fromString(3, "A"), 2)), QStringLiteral("ns=3;s=A"));
    }

    void enderecosDoServidor_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("porta");
        QTest::newRow("com porta") << "opc.tcp://192.168.0.10:4840"
                                   << "192.168.0.10" << 4840;
        QTest::newRow("sem porta") << "opc.tcp://plc-asuan"
                                   << "plc-asuan" << 4840;
        QTest::newRow("com caminho") << "OPC.TCP://plc:48400/Asuan/Server"
                                     << "plc" << 48400;
        QTest::newRow("ipv6") << "opc.tcp://[::1]:4841"
                              << "::1" << 4841;
        QTest::newRow("outro esquema") << "http://plc:4840"
                                       << "" << 0;
        QTest::newRow("porta inválida") << "opc.tcp://plc:porta"
                                        << "" << 0;
        QTest::newRow("porta zero") << "opc.tcp://plc:0"
                                    << "" << 0;
        QTest::newRow("sem host") << "opc.tcp://:4840"
                                  << "" << 0;
    }
    void enderecosDoServidor()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(int, porta);
        const auto endereco = ua::parseEndpointUrl(url.toStdString());
        QCOMPARE(endereco.has_value(), !host.isEmpty());
        if (endereco) {
            QCOMPARE(QString::fromStdString(endereco->host), host);
            QCOMPARE(int(endereco->port), porta);
        }
    }

    // A 20 kB answer in 8 kB chunks, arriving a byte at a time, comes out whole and once.
    void respostaDivididaEmBlocos()
    {
        const std::string texto(20000, 'x');
        const std::string bytes = emBlocos(respostaDeLeitura(texto), 8192);
        QVERIFY(bytes.size() > 3 * 8192 / 2);
        ua::MessageAssembler montador;
        montador.await(9);
        std::optional<ua::Message> mensagem;
        for (const char c : bytes) {
            QVERIFY(!mensagem);
            montador.append(std::string_view(&c, 1));
            mensagem = montador.next();
        }
        QVERIFY(mensagem);
        QCOMPARE(mensagem->requestId, 9u);
        QCOMPARE(montador.pending(), 0u);
        const auto decodificada = ua::decodeResponse(mensagem->body);
        const auto &leitura = std::get<ua::ReadResponse>(decodificada.response);
        QCOMPARE(leitura.results.size(), 1u);
        QVERIFY(leitura.results[0].value.text == texto);
        QCOMPARE(leitura.results[0].sourceTimestamp, agora);
    }

    void blocoDeAbortoEncerraAResposta()
    {
        std::string bytes = emBlocos(respostaDeLeitura(std::string(10000, 'y')), 8192);
        // Keep the first chunk ("C") and end the message with an abort chunk.
        bytes.resize(8192);
        ua::Encoder motivo;
        motivo.uint32(ua::status::BadResponseTooLarge);
        motivo.string("grande demais");
        ua::Encoder aborto;
        aborto.uint32(5); // channel
        aborto.uint32(1); // token
        aborto.uint32(101); // sequence
        aborto.uint32(9); // request
        aborto.raw(motivo.bytes());
        bytes += bloco("MSGA", uint32_t(8 + aborto.size()), aborto.bytes());
        ua::MessageAssembler montador;
        montador.await(9);
        montador.append(bytes);
        const auto mensagem = montador.next();
        QVERIFY(mensagem && mensagem->aborted);
        QCOMPARE(mensagem->abortCode, ua::status::BadResponseTooLarge);
        QCOMPARE(QString::fromStdString(mensagem->abortReason), QStringLiteral("grande demais"));
        QVERIFY(mensagem->body.empty());
    }

    void fluxoMalformadoERecusado_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<uint32_t>("codigo");
        std::string fora = emBlocos(respostaDeLeitura(std::string(10000, 'z')), 8192);
        // The second chunk's sequence number skips one.
        fora[8192 + 16] = char(fora[8192 + 16] + 1);
        QTest::newRow("sequência fora de ordem") << fora << ua::status::BadSequenceNumberInvalid;
        // Refused from its header, before a megabyte is awaited.
        QTest::newRow("bloco maior que o buffer") << bloco("MSGF", 1u << 20) << ua::status::BadTcpMessageTooLarge;
        QTest::newRow("bloco menor que o cabeçalho") << bloco("MSGF", 4) << ua::status::BadTcpMessageTypeInvalid;
        QTest::newRow("tipo desconhecido")
            << bloco("XYZF", 16, std::string(8, '\0')) << ua::status::BadTcpMessageTypeInvalid;
        QTest::newRow("tipo de bloco desconhecido")
            << bloco("MSGX", 24, std::string(16, '\0')) << ua::status::BadTcpMessageTypeInvalid;
        QTest::newRow("reconhecimento em blocos")
            << bloco("ACKC", 28, std::string(20, '\0')) << ua::status::BadTcpMessageTypeInvalid;
        QTest::newRow("cabeçalho seguro truncado")
            << bloco("MSGF", 12, std::string(4, '\0')) << ua::status::BadDecodingError;
    }
    void fluxoMalformadoERecusado()
    {
        QFETCH(std::string, bytes);
        QFETCH(uint32_t, codigo);
        ua::MessageAssembler montador;
        montador.await(9);
        montador.append(bytes);
        try {
            while (montador.next()) { }
            QFAIL("accepted");
        } catch (const ua::Error &erro) {
            QCOMPARE(
                QString::fromStdString(ua::statusName(erro.code())), QString::fromStdString(ua::statusName(codigo)));
        }
    }

    void mensagemAlemDoLimiteERecusada()
    {
        ua::TransportLimits limites;
        limites.receiveBufferSize = 8192;
        limites.maxMessageSize = 16384;
        ua::MessageAssembler montador(limites);
        montador.await(9);
        montador.append(emBlocos(respostaDeLeitura(std::string(20000, 'w')), 8192));
        QVERIFY_THROWS_EXCEPTION(ua::Error, montador.next());
    }

    // Parts of messages are kept only for the requests awaited, and only for the last few of them: a server that
    // starts answers nobody waits for, or starts many, makes the client hold nothing more.
    void soRespostasAguardadasSaoMontadas()
    {
        const std::string resposta = respostaDeLeitura(std::string(20000, 'v'));
        std::string bytes;
        uint32_t sequencia = 100;
        // Answers to requests 1 to 8, each in chunks of 8 kB, all but their last chunk first.
        std::vector<std::vector<std::string>> blocos;
        ua::ChannelSecurity semSeguranca;
        semSeguranca.setToken(1, {});
        ua::TransportLimits limites;
        limites.receiveBufferSize = 8192;
        for (uint32_t pedido = 1; pedido <= 8; ++pedido)
            blocos.push_back(ua::encodeChunks("MSG", 5, semSeguranca, sequencia, pedido, resposta, limites));
        // The sequence numbers go in the order sent: renumber the chunks as they will travel.
        std::vector<std::string> ordem;
        for (size_t parte = 0; parte < blocos[0].size(); ++parte)
            for (auto &pedido : blocos)
                ordem.push_back(pedido[parte]);
        uint32_t numero = 100;
        for (auto &bloco : ordem) {
            ua::Encoder n;
            n.uint32(numero++);
            bloco.replace(16, 4, n.bytes());
            bytes += bloco;
        }

        ua::MessageAssembler montador;
        for (uint32_t pedido = 1; pedido <= 8; ++pedido)
            montador.await(pedido); // only the last four are kept
        montador.await(6);
        montador.forget(6);
        montador.append(bytes);
        std::vector<uint32_t> recebidas;
        while (auto mensagem = montador.next()) {
            QVERIFY(mensagem->body == resposta);
            recebidas.push_back(mensagem->requestId);
        }
        QCOMPARE(recebidas, (std::vector<uint32_t> { 5, 7, 8 }));
        QCOMPARE(montador.pending(), 0u);

        // A request answered is awaited no more: the same answer again is dropped.
        ua::MessageAssembler outro;
        outro.await(9);
        outro.append(emBlocos(resposta, 8192));
        QVERIFY(outro.next());
        outro.append(emBlocos(resposta, 8192, 103));
        QVERIFY(!outro.next());
    }

    void respostaMalformadaERecusada_data()
    {
        QTest::addColumn<std::string>("corpo");
        QTest::addColumn<uint32_t>("codigo");
        const std::string boa = respostaDeLeitura("abc");
        QTest::newRow("truncada") << boa.substr(0, boa.size() - 3) << ua::status::BadDecodingError;
        ua::Encoder longa;
        longa.raw(boa.substr(0, boa.size() - 28)); // up to the results' count
        longa.int32(0x7FFFFFFF);
        QTest::newRow("vetor longo demais") << longa.bytes() << ua::status::BadDecodingError;
        ua::Encoder negativa;
        negativa.raw(boa.substr(0, 4)); // the encoding id
        negativa.int64(0);
        negativa.uint32(1);
        negativa.uint32(0);
        negativa.byte(0x10); // diagnostics with additional info
        negativa.int32(-7);
        QTest::newRow("texto de tamanho negativo") << negativa.bytes() << ua::status::BadDecodingError;
        ua::Encoder funda;
        funda.raw(boa.substr(0, boa.size() - 28));
        funda.int32(1);
        funda.byte(0x01);
        for (int i = 0; i < 40; ++i)
            funda.byte(uint8_t(ua::BuiltinType::Variant));
        funda.byte(0);
        QTest::newRow("variantes aninhadas demais") << funda.bytes() << ua::status::BadDecodingError;
        ua::Encoder outra;
        outra.nodeId(ua::NodeId::fromNumeric(0, 12345));
        QTest::newRow("mensagem desconhecida") << outra.bytes() << ua::status::BadUnknownResponse;
    }
    void respostaMalformadaERecusada()
    {
        QFETCH(std::string, corpo);
        QFETCH(uint32_t, codigo);
        try {
            ua::decodeResponse(corpo);
            QFAIL("accepted");
        } catch (const ua::Error &erro) {
            QCOMPARE(
                QString::fromStdString(ua::statusName(erro.code())), QString::fromStdString(ua::statusName(codigo)));
        }
    }

    void textoParaOTipoDoItem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("resultado"); // empty: refused
        const int int16 = int(ua::BuiltinType::Int16), byte = int(ua::BuiltinType::Byte);
        const int booleano = int(ua::BuiltinType::Boolean), real = int(ua::BuiltinType::Double);
        QTest::newRow("1 em Int16") << "1" << int16 << "1";
        QTest::newRow("-32768 em Int16") << "-32768" << int16 << "-32768";
        QTest::newRow("32768 em Int16") << "32768" << int16 << "";
        QTest::newRow("-1 em Byte") << "-1" << byte << "";
        QTest::newRow("2.0 em Int16") << "2.0" << int16 << "2";
        QTest::newRow("2.5 em Int16") << "2.5" << int16 << "";
        QTest::newRow("true em Boolean") << "true" << booleano << "1";
        QTest::newRow("0 em Boolean") << "0" << booleano << "0";
        QTest::newRow("sim em Boolean") << "sim" << booleano << "";
        QTest::newRow("vírgula em Double") << "12,5" << real << "12.5";
        QTest::newRow("ponto em Double") << "12.5" << real << "12.5";
        QTest::newRow("vazio em Double") << "" << real << "";
        QTest::newRow("DateTime não é escrito") << "1" << int(ua::BuiltinType::DateTime) << "";
        QTest::newRow("tipo desconhecido") << "1" << int(ua::BuiltinType::Null) << "";
    }
    void textoParaOTipoDoItem()
    {
        QFETCH(QString, texto);
        QFETCH(int, tipo);
        QFETCH(QString, resultado);
        const auto valor = variantFromText(texto.toStdString(), ua::BuiltinType(tipo));
        QCOMPARE(valor.has_value(), !resultado.isEmpty());
        if (valor) {
            QCOMPARE(int(valor->type), tipo);
            QCOMPARE(QString::fromStdString(variantText(*valor)), resultado);
        }
    }

    void valorLidoCabeNoTexto()
    {
        // A long text is cut on a character boundary: "ç" takes two bytes and never ends the text half.
        ua::Variant texto;
        texto.type = ua::BuiltinType::String;
        texto.text = std::string(OPC_TEXT_SIZE - 2, 'a') + "çç";
        OpcValue valor;
        fillValue(texto, valor);
        QCOMPARE(valor.type, int(OPC_TEXT));
        QCOMPARE(qstrlen(valor.text), uint(OPC_TEXT_SIZE - 2));

        // A date-time beyond OPC UA's range is shown at its bound.
        ua::Variant data;
        data.type = ua::BuiltinType::DateTime;
        data.integer = std::numeric_limits<int64_t>::min();
        QCOMPARE(QString::fromStdString(variantText(data)), QStringLiteral("1601-01-01T00:00:00.000Z"));
    }

    void dataHoraDoTempoDeArquivo_data()
    {
        QTest::addColumn<quint64>("tempo");
        QTest::addColumn<double>("data");
        constexpr quint64 dia = 864000000000ULL;
        constexpr quint64 em1899 = 109205ULL * dia; // 1899-12-30 00:00 UTC
        QTest::newRow("1601-01-01") << quint64(0) << -109205.0;
        QTest::newRow("1899-12-30") << em1899 << 0.0;
        QTest::newRow("1899-12-30 18:00") << em1899 + dia * 3 / 4 << 0.75;
        // Before the epoch the integer part carries the day, the fraction still the time of day.
        QTest::newRow("1899-12-29 06:00") << em1899 - dia * 3 / 4 << -1.25;
        QTest::newRow("2024-01-01 12:00") << quint64(133485840000000000ULL) << 45292.5;
    }
    void dataHoraDoTempoDeArquivo()
    {
        QFETCH(quint64, tempo);
        QFETCH(double, data);
        QCOMPARE(fileTimeToVbDate(tempo), data);
    }
};

QTEST_GUILESS_MAIN(tst_UaCodec)
#include "tst_UaCodec.moc"
