// The plant's page in headless Chromium: on a fresh demo plant, korva-painel with an access token; the page
// opened from its token address shows every line of the plant; a box that korva-linha records shows up on the page
// by itself; a screenshot is left for the docs.
//   node navegador.js <folder of the programs> <work folder> [screenshot.png]
// Prints "N passed, N failed" and exits non-zero on any failure.
"use strict";

const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const [bin, trabalho, captura] = process.argv.slice(2);
if (!bin || !trabalho) {
  console.error("usage: node navegador.js <bin folder> <work folder> [screenshot.png]");
  process.exit(2);
}

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) {
    passed += 1;
    console.log("PASS   : " + what);
  } else {
    failed += 1;
    console.log("FAIL!  : " + what);
  }
}

function iniciarPainel(planta, token) {
  return new Promise((resolve, reject) => {
    const painel = spawn(path.join(bin, "korva-painel"), ["--sqlite", planta, "--listen-port", "0"], {
      env: { ...process.env, KORVA_PAINEL_TOKEN: token },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let saida = "";
    const espera = setTimeout(() => reject(new Error("korva-painel did not start: " + saida)), 20000);
    painel.stdout.on("data", (dados) => {
      saida += dados;
      const achado = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(saida);
      if (achado) {
        clearTimeout(espera);
        resolve({ painel, porta: Number(achado[1]) });
      }
    });
    painel.on("exit", (codigo) => reject(new Error("korva-painel ended (" + codigo + "): " + saida)));
  });
}

async function main() {
  fs.mkdirSync(trabalho, { recursive: true });
  const planta = fs.mkdtempSync(path.join(trabalho, "planta-"));
  const estacao = os.hostname();
  execFileSync(path.join(bin, "korva-db"), ["init", "--demo", "--sqlite", planta, "--station", estacao], {
    stdio: "ignore",
  });
  const token = "teste-" + process.pid + "-" + Date.now();
  const { painel, porta } = await iniciarPainel(planta, token);
  const base = "http://127.0.0.1:" + porta;
  const perfil = fs.mkdtempSync(path.join(os.tmpdir(), "korva-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--user-data-dir=" + perfil, "--window-size=1920,1080"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const navegador = await puppeteer.launch({ executablePath: "/usr/bin/chromium", args,
    defaultViewport: { width: 1920, height: 1080 } });
  try {
    const pagina = await navegador.newPage();
    const pedidos = [];
    pagina.on("request", (pedido) => pedidos.push(pedido.url()));
    const errosPagina = [];
    pagina.on("pageerror", (erro) => errosPagina.push(String(erro)));

    // Without the token, nothing.
    const negado = await pagina.goto(base + "/");
    check(negado.status() === 401, "the page refuses a browser without the token");

    await pagina.goto(base + "/?token=" + encodeURIComponent(token));
    check(new URL(pagina.url()).search === "", "the token address leaves the token out of the address bar");
    await pagina.waitForFunction(() => document.querySelectorAll("section.linha").length > 0 &&
      document.getElementById("conexao").textContent === "Ao vivo", { timeout: 10000 });

    const estado = await (await fetch(base + "/estado", { headers: { Authorization: "Bearer " + token } })).json();
    const nomes = await pagina.$$eval("section.linha .nome", (els) => els.map((e) => e.textContent));
    check(JSON.stringify(nomes) === JSON.stringify(estado.linhas.map((l) => l.descricao)) && nomes.length === 5,
      "the page shows every line of the plant: " + nomes.join(", "));

    // A box recorded on line 1 appears by itself, pushed over the WebSocket.
    const antes = await pagina.$eval('section.linha[data-linha="1"] .hoje', (e) => Number(e.textContent));
    const atualizacoes = await pagina.evaluate(() => window.korvaPainel.atualizacoes);
    const json = execFileSync(path.join(bin, "korva-linha"),
      ["--sqlite", planta, "--linha", "1", "--caixas", "1", "--estacao", estacao, "--json"], { encoding: "utf8" });
    check(JSON.parse(json.trim().split("\n").pop()).recorded === 1, "korva-linha recorded one box");
    await pagina.waitForFunction((n) => Number(document.querySelector('section.linha[data-linha="1"] .hoje')
      .textContent) === n + 1, { timeout: 10000 }, antes);
    const vista = await pagina.evaluate(() => {
      const linha = window.korvaPainel.ultimo.linhas.find((l) => l.id === 1);
      return { numero: linha.ultimasCaixas[0].numero, hora: linha.ultimasCaixas[0].hora };
    });
    const primeiraLinha = await pagina.$eval('section.linha[data-linha="1"] tbody tr', (tr) => tr.dataset.numero);
    check(primeiraLinha === vista.numero, "the new box " + vista.numero + " heads line 1's last boxes");
    // The new box's label, composed again from the plant, takes the place of its data card.
    await pagina.waitForFunction((n) => {
      const imagem = document.querySelector('section.linha[data-linha="1"] .etiqueta img');
      return imagem && imagem.complete && imagem.naturalWidth > 0 && imagem.alt.endsWith(n);
    }, { timeout: 10000 }, vista.numero);
    const recebida = await pagina.evaluate(() => window.korvaPainel.atualizacoes);
    check(recebida > atualizacoes, "the page was updated by a push, not reloaded");
    // The delay from the box's row to the page, printed (the benchmark measures it under load).
    const atraso = await pagina.evaluate((hora) => Date.now() - new Date(hora).getTime(), vista.hora);
    console.log("box row to page: " + atraso + " ms (includes this script's wait for korva-linha to exit)");

    check(pedidos.every((u) => u.startsWith(base + "/") || u.startsWith("ws://127.0.0.1:" + porta)),
      "every file of the page comes from the service");
    check(errosPagina.length === 0, "no script error on the page" + (errosPagina.length ? ": " + errosPagina : ""));
    const html = await pagina.content();
    check(!html.includes(token), "the token is not in the page");
    if (captura) {
      await pagina.screenshot({ path: captura });
      console.log("screenshot: " + captura);
    }
  } finally {
    await navegador.close();
    painel.kill("SIGTERM");
    fs.rmSync(perfil, { recursive: true, force: true });
    fs.rmSync(planta, { recursive: true, force: true });
  }
}

main().then(() => {
  console.log(passed + " passed, " + failed + " failed");
  process.exit(failed === 0 ? 0 : 1);
}, (erro) => {
  console.error(erro);
  console.log(passed + " passed, " + (failed + 1) + " failed");
  process.exit(1);
});
