#!/usr/bin/env node
// Simulated PLC of an "Asuan" conveyor: an OPC UA server (opc.tcp; security None and anonymous by default) with the
// tags the station's parameters name, in namespace 2:
//   Esteira.EstacaoDisponivel   Int16  the station writes 1 when it waits for a box, 0 while it processes one
//   Esteira.LeituraPronta       Int16  the PLC sets 1 when a box reading is in the items; the station resets it
//   Esteira.Leitura[0..31]      Int16  the reading, one character code per item (0 = no character)
//   Diagnostico.Versao          String, Diagnostico.EmOperacao Boolean, Diagnostico.Temperatura Double,
//   Diagnostico.Registro        String of about 200 kB (the PLC's event log; its read spans several chunks)
//
// Commands, one per line on standard input (the demo feeds them from a FIFO):
//   caixa <text>      present a box reading (at most 32 characters) once the station is available
//   falha             present a failed reading: the ready flag with no character
//   pausa | continua  hold back / go on presenting readings
//   reinicia [ms]     restart: close every connection, reset the tags, listen again after ms (default 1000)
//   sair              end
// Prints "PRONTO <port>" on standard output each time the server listens; everything else goes to standard error.
//
//   node korva-sim-plc.js [--port N] [--host 127.0.0.1] [--seguranca] [--usuario NOME:SENHA] [--certificado-vencido]
//
//   --seguranca            also the endpoints Basic256Sha256 and Aes128_Sha256_RsaOaep, each in Sign and
//                          SignAndEncrypt, beside None; the PLC's own certificate is made at start (RSA 2048, for
//                          the host and 127.0.0.1) in its temporary folder, and "CERTIFICADO <file.pem>" is printed
//                          on standard output before the first "PRONTO"; client certificates are accepted unseen
//   --usuario NOME:SENHA   sessions with that user name and password too (anonymous ones stay allowed)
//   --somente-seguro       with --seguranca: no session without security (None stays for discovery only)
//   --certificado-vencido  the PLC's certificate expired yesterday
//   --chave BITS           the PLC's RSA key: 2048 (default), 3072 or 4096
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const readline = require("readline");

// Standard output carries only "PRONTO <port>": the library's own notices go to standard error.
console.log = console.info = console.warn = console.debug = console.error;

// The server's certificate folders live in a temporary home of their own, removed at the end.
const home = fs.mkdtempSync(path.join(os.tmpdir(), "korva-sim-plc-"));
process.env.XDG_CONFIG_HOME = home;
process.env.XDG_DATA_HOME = home;

const {
    OPCUAServer,
    OPCUACertificateManager,
    DataType,
    Variant,
    StatusCodes,
    MessageSecurityMode,
    SecurityPolicy,
    nodesets,
} = require("node-opcua");

const NAMESPACE_URI = "urn:korva:sim:asuan-plc";
const READ_ITEMS = 32;
const REGISTRO = Array.from({ length: 4000 }, (_, i) => `evento ${String(i).padStart(5, "0")}: esteira em operacao normal`)
    .join("\n");

function argument(name, fallback) {
    const i = process.argv.indexOf(name);
    return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const host = argument("--host", "127.0.0.1");
let port = Number(argument("--port", "0"));
const secured = process.argv.includes("--seguranca");
const expired = process.argv.includes("--certificado-vencido");
const securedOnly = process.argv.includes("--somente-seguro");
const keySize = Number(argument("--chave", "2048"));
const userArgument = argument("--usuario", "");
const user = userArgument ? { name: userArgument.split(":")[0], password: userArgument.split(":").slice(1).join(":") } : null;
// Made once: a restart keeps the PLC's identity.
let ownCertificate = null;

function log(text) {
    process.stderr.write(`korva-sim-plc: ${text}\n`);
}

// The PLC's memory: survives nothing but a running server (a restart resets it).
let tags;
function resetTags() {
    tags = {
        "Esteira.EstacaoDisponivel": { type: DataType.Int16, value: 0 },
        "Esteira.LeituraPronta": { type: DataType.Int16, value: 0 },
        "Diagnostico.Versao": { type: DataType.String, value: "Asuan simulado 1.0" },
        "Diagnostico.EmOperacao": { type: DataType.Boolean, value: true },
        "Diagnostico.Temperatura": { type: DataType.Double, value: 4.5 },
        "Diagnostico.Registro": { type: DataType.String, value: REGISTRO },
    };
    for (let i = 0; i < READ_ITEMS; ++i)
        tags[`Esteira.Leitura[${i}]`] = { type: DataType.Int16, value: 0 };
}

const pending = [];
let paused = false;
let server = null;

function addTags(addressSpace) {
    const namespace = addressSpace.registerNamespace(NAMESPACE_URI);
    const objects = addressSpace.rootFolder.objects;
    const folders = {};
    for (const name of Object.keys(tags)) {
        const group = name.split(".")[0];
        folders[group] =
            folders[group] || namespace.addFolder(objects, { nodeId: `s=${group}`, browseName: group });
        namespace.addVariable({
            componentOf: folders[group],
            nodeId: `s=${name}`,
            browseName: name.substring(group.length + 1),
            dataType: tags[name].type,
            minimumSamplingInterval: 100,
            value: {
                get: () => new Variant({ dataType: tags[name].type, value: tags[name].value }),
                set: (variant) => {
                    if (variant.dataType !== tags[name].type) return StatusCodes.BadTypeMismatch;
                    tags[name].value = variant.value;
                    setImmediate(present);
                    return StatusCodes.Good;
                },
            },
        });
    }
    return namespace.index;
}

// Puts the next reading in the items when the station is available and has taken the previous one.
function present() {
    if (paused || !server || pending.length === 0) return;
    if (tags["Esteira.EstacaoDisponivel"].value !== 1 || tags["Esteira.LeituraPronta"].value !== 0) return;
    const text = pending.shift();
    for (let i = 0; i < READ_ITEMS; ++i) tags[`Esteira.Leitura[${i}]`].value = i < text.length ? text.charCodeAt(i) : 0;
    tags["Esteira.LeituraPronta"].value = 1;
    log(text ? `reading presented: ${text}` : "failed reading presented");
}

// The PLC's certificate, made with its certificate manager's key.
async function makeCertificate(manager) {
    await manager.initialize();
    const file = path.join(home, "plc-certificate.pem");
    const day = 24 * 3600 * 1000;
    await manager.createSelfSignedCertificate({
        subject: "/CN=korva-sim-plc/O=Korva",
        applicationUri: `urn:${os.hostname()}:korva:sim-plc`,
        dns: [os.hostname(), "localhost"],
        ip: [host],
        startDate: new Date(Date.now() - (expired ? 10 : 1) * day),
        validity: expired ? 9 : 365,
        outputFile: file,
    });
    return { certificateFile: file, privateKeyFile: manager.privateKey };
}

async function start() {
    resetTags();
    const pki = (name) =>
        new OPCUACertificateManager({
            rootFolder: path.join(home, name),
            automaticallyAcceptUnknownCertificate: true,
            keySize,
        });
    const serverPki = pki("pki");
    if (secured && !ownCertificate) {
        ownCertificate = await makeCertificate(serverPki);
        process.stdout.write(`CERTIFICADO ${ownCertificate.certificateFile}\n`);
    }
    const security = secured
        ? {
              securityModes: (securedOnly ? [] : [MessageSecurityMode.None]).concat([
                  MessageSecurityMode.Sign,
                  MessageSecurityMode.SignAndEncrypt,
              ]),
              securityPolicies: (securedOnly ? [] : [SecurityPolicy.None]).concat([
                  SecurityPolicy.Basic256Sha256,
                  SecurityPolicy.Aes128_Sha256_RsaOaep,
              ]),
              certificateFile: ownCertificate.certificateFile,
              privateKeyFile: ownCertificate.privateKeyFile,
              serverInfo: { applicationUri: `urn:${os.hostname()}:korva:sim-plc` },
          }
        : { securityModes: [MessageSecurityMode.None], securityPolicies: [SecurityPolicy.None] };
    const candidate = new OPCUAServer({
        host,
        hostname: host,
        port,
        nodeset_filename: [nodesets.standard],
        ...security,
        allowAnonymous: true,
        userManager: user
            ? { isValidUser: (name, password) => name === user.name && password === user.password }
            : undefined,
        maxConnectionsPerEndpoint: 50,
        serverCapabilities: { maxSessions: 50 },
        serverCertificateManager: serverPki,
        userCertificateManager: pki("user-pki"),
        buildInfo: { productName: "korva-sim-plc", manufacturerName: "Korva" },
    });
    await candidate.initialize();
    const index = addTags(candidate.engine.addressSpace);
    await candidate.start();
    port = candidate.endpoints[0].port;
    server = candidate;
    log(`listening on opc.tcp://${host}:${port}, tags in ns=${index}`);
    process.stdout.write(`PRONTO ${port}\n`);
}

async function stop() {
    const running = server;
    server = null;
    if (running) await running.shutdown(0);
}

async function restart(ms) {
    log(`restarting, back in ${ms} ms`);
    await stop();
    await new Promise((resolve) => setTimeout(resolve, ms));
    await start();
}

async function finish(code) {
    try {
        await stop();
    } finally {
        fs.rmSync(home, { recursive: true, force: true });
        process.exit(code);
    }
}

// Commands run one after the other, so that a restart is over before the next command.
let queue = Promise.resolve();
function command(line) {
    const [word, ...rest] = line.trim().split(/\s+/);
    const argumentText = line.trim().substring(word.length).trim();
    switch (word) {
    case "":
        return;
    case "caixa":
        if (argumentText.length > READ_ITEMS) log(`reading cut to ${READ_ITEMS} characters`);
        pending.push(argumentText.substring(0, READ_ITEMS));
        present();
        return;
    case "falha":
        pending.push("");
        present();
        return;
    case "pausa":
        paused = true;
        return;
    case "continua":
        paused = false;
        present();
        return;
    case "reinicia":
        queue = queue.then(() => restart(Number(rest[0] || 1000))).catch((e) => log(`restart failed: ${e.message}`));
        return;
    case "sair":
        queue = queue.then(() => finish(0));
        return;
    default:
        log(`unknown command: ${word}`);
    }
}

process.on("SIGTERM", () => finish(0));
process.on("SIGINT", () => finish(0));

start().then(
    () => {
        // End of input leaves the PLC running: the demo holds its FIFO open, a test ends it with a signal.
        readline.createInterface({ input: process.stdin }).on("line", command);
    },
    (e) => {
        log(`cannot start: ${e.message}`);
        finish(1);
    }
);
