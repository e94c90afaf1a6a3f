// Renders labels with zpl-renderer-js (zebrash compiled to WebAssembly), the independent renderer our pictures are
// checked against. Reads from standard input a JSON list of { zpl, larguraMm, alturaMm, dpmm, saida } and writes
// each label's PNG to its saida.
"use strict";
const fs = require("fs");
const { ready } = require("zpl-renderer-js");

async function main() {
    const rotulos = JSON.parse(fs.readFileSync(0, "utf8"));
    const { api } = await ready;
    for (const r of rotulos) {
        const png = await api.zplToBase64Async(r.zpl, r.larguraMm, r.alturaMm, r.dpmm);
        fs.writeFileSync(r.saida, Buffer.from(png, "base64"));
    }
}

main().then(
    () => process.exit(0),
    (erro) => {
        console.error(String(erro && erro.stack ? erro.stack : erro));
        process.exit(1);
    });
