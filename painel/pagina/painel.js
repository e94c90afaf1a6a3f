// The plant's page: draws every line from the service's picture of the plant, pushed over the WebSocket at each
// change (and fetched once at start). Times are the plant server's; the page keeps the offset to its own clock.
"use strict";

const estadoPagina = { ultimo: null, desvioMs: 0, atualizacoes: 0, imagens: {} };
window.korvaPainel = estadoPagina;

function lerHora(texto) {
  return texto ? new Date(texto) : null;
}

function duasCasas(n) {
  return String(n).padStart(2, "0");
}

function hhmm(data) {
  return duasCasas(data.getHours()) + ":" + duasCasas(data.getMinutes());
}

function hhmmss(data) {
  return hhmm(data) + ":" + duasCasas(data.getSeconds());
}

function agoraPlanta() {
  return new Date(Date.now() + estadoPagina.desvioMs);
}

function peso(kg) {
  return Number(kg).toLocaleString("pt-BR", { minimumFractionDigits: 3, maximumFractionDigits: 3 });
}

function ha(segundos) {
  if (segundos < 60) return Math.max(0, Math.round(segundos)) + " s";
  if (segundos < 3600) return Math.floor(segundos / 60) + " min";
  return Math.floor(segundos / 3600) + " h " + duasCasas(Math.floor((segundos % 3600) / 60)) + " min";
}

function elemento(tipo, classe, texto) {
  const e = document.createElement(tipo);
  if (classe) e.className = classe;
  if (texto !== undefined) e.textContent = texto;
  return e;
}

function cartaoDaLinha(linha) {
  let cartao = document.querySelector('section.linha[data-linha="' + linha.id + '"]');
  if (!cartao) {
    cartao = document.getElementById("modelo-linha").content.firstElementChild.cloneNode(true);
    cartao.dataset.linha = linha.id;
    document.getElementById("linhas").appendChild(cartao);
  }
  return cartao;
}

function desenharGrafico(svg, faixas) {
  const ns = "http://www.w3.org/2000/svg";
  const maior = Math.max(1, ...faixas);
  svg.replaceChildren();
  // Now's slot first, so that its bar paints over it.
  const agora = agoraPlanta();
  const marca = document.createElementNS(ns, "line");
  const x = (agora.getHours() * 60 + agora.getMinutes()) / 5;
  marca.setAttribute("x1", x);
  marca.setAttribute("x2", x);
  marca.setAttribute("y1", 0);
  marca.setAttribute("y2", 60);
  svg.appendChild(marca);
  faixas.forEach((n, i) => {
    if (n === 0) return;
    const altura = Math.max(2, (n / maior) * 58);
    const barra = document.createElementNS(ns, "rect");
    barra.setAttribute("x", i);
    barra.setAttribute("y", 60 - altura);
    barra.setAttribute("width", 1);
    barra.setAttribute("height", altura);
    svg.appendChild(barra);
  });
  svg.setAttribute("aria-label", "Caixas por 5 minutos hoje; maior faixa: " + maior);
}

function desenharEtiqueta(caixa, linha, lugar) {
  const chave = linha.id + ":" + (caixa ? caixa.numero : "");
  if (lugar.dataset.chave === chave) return;
  lugar.dataset.chave = chave;
  lugar.replaceChildren();
  if (!caixa) {
    lugar.appendChild(elemento("div", "vazio", "Nenhuma caixa"));
    return;
  }
  // The box's own data in the label's place, replaced by the label's picture when the service has one.
  const cartao = elemento("div", "cartao-etiqueta");
  cartao.appendChild(elemento("div", "numero-caixa", caixa.numero));
  cartao.appendChild(elemento("div", "", (caixa.codigoProduto || "") + " " + (caixa.produto || "")));
  cartao.appendChild(elemento("div", "", "Peso líquido: " + peso(caixa.peso) + " kg"));
  cartao.appendChild(elemento("div", "", "OP " + (caixa.ordem || "-") + " - " + hhmmss(lerHora(caixa.hora))));
  lugar.appendChild(cartao);
  const imagem = new Image();
  imagem.alt = "Etiqueta da caixa " + caixa.numero;
  imagem.onload = () => {
    if (lugar.dataset.chave === chave) lugar.replaceChildren(imagem);
  };
  // The service composes the picture as the box arrives: one asked for too early comes a moment later.
  const endereco = "/etiqueta/" + linha.id + "?caixa=" + encodeURIComponent(caixa.numero);
  let tentativas = 0;
  imagem.onerror = () => {
    if (lugar.dataset.chave === chave && ++tentativas <= 2)
      setTimeout(() => { imagem.src = endereco + "&tentativa=" + tentativas; }, 1000);
  };
  imagem.src = endereco;
}

function desenharLinha(linha, agora) {
  const cartao = cartaoDaLinha(linha);
  const ultima = lerHora(linha.ultimaSaida);
  const produzindo = ultima !== null && (agora - ultima) / 1000 <= estadoPagina.ultimo.paradaSegundos;
  cartao.classList.toggle("produzindo", produzindo);
  cartao.classList.toggle("parada", !produzindo);
  cartao.querySelector(".nome").textContent = linha.descricao;
  cartao.querySelector(".situacao").textContent = produzindo ? "PRODUZINDO" : "PARADA";
  const caixa = linha.ultimasCaixas[0];
  let texto = "Sem produção registrada";
  if (ultima) {
    texto = "Última saída às " + hhmmss(ultima) + " (há " + ha((agora - ultima) / 1000) + ")";
    if (caixa) texto += " - caixa " + caixa.numero;
  }
  cartao.querySelector(".ultima").textContent = texto;
  cartao.querySelector(".hora").textContent = linha.caixasUltimaHora;
  cartao.querySelector(".hoje").textContent = linha.caixasHoje;
  const recusas = cartao.querySelector(".recusas-hoje");
  recusas.textContent = linha.recusasHoje;
  recusas.classList.toggle("tem", linha.recusasHoje > 0);
  desenharGrafico(cartao.querySelector(".grafico"), linha.porCincoMinutos);

  const corpo = cartao.querySelector("tbody");
  corpo.replaceChildren();
  for (const c of linha.ultimasCaixas) {
    const tr = elemento("tr");
    tr.dataset.numero = c.numero;
    for (const valor of [c.numero, (c.codigoProduto ? c.codigoProduto + " " : "") + (c.produto || ""),
                         peso(c.peso), c.ordem || "-", hhmmss(lerHora(c.hora))])
      tr.appendChild(elemento("td", "", valor));
    corpo.appendChild(tr);
  }
  if (linha.ultimasCaixas.length === 0) {
    const tr = elemento("tr");
    const td = elemento("td", "vazio", "Nenhuma caixa");
    td.colSpan = 5;
    tr.appendChild(td);
    corpo.appendChild(tr);
  }

  const lista = cartao.querySelector(".lista-recusas");
  lista.replaceChildren();
  for (const r of linha.recusas) {
    const li = elemento("li");
    li.appendChild(elemento("span", "codigo", r.codigo));
    li.appendChild(elemento("span", "texto", r.texto));
    li.appendChild(elemento("span", "quantidade", r.quantidade));
    lista.appendChild(li);
  }
  if (linha.recusas.length === 0) lista.appendChild(elemento("li", "vazio", "Nenhuma recusa hoje"));
  desenharEtiqueta(caixa, linha, cartao.querySelector(".etiqueta"));
  return produzindo;
}

function desenhar() {
  const estado = estadoPagina.ultimo;
  if (!estado) return;
  const agora = agoraPlanta();
  document.getElementById("relogio").textContent = hhmmss(agora);
  let aviso = document.querySelector(".indisponivel");
  if (!estado.disponivel) {
    if (!aviso) {
      aviso = elemento("div", "indisponivel", "Banco de dados da planta indisponível - os números podem estar atrasados");
      document.getElementById("linhas").prepend(aviso);
    }
  } else if (aviso) {
    aviso.remove();
  }
  let produzindo = 0, caixas = 0;
  const ids = new Set();
  for (const linha of estado.linhas) {
    ids.add(String(linha.id));
    if (desenharLinha(linha, agora)) produzindo += 1;
    caixas += linha.caixasHoje;
  }
  for (const cartao of document.querySelectorAll("section.linha"))
    if (!ids.has(cartao.dataset.linha)) cartao.remove();
  document.getElementById("resumo").textContent =
    produzindo + " de " + estado.linhas.length + " linhas produzindo - " + caixas + " caixas hoje";
}

function receber(texto) {
  const estado = JSON.parse(texto);
  estadoPagina.desvioMs = new Date(estado.agora).getTime() - Date.now();
  estadoPagina.ultimo = estado;
  estadoPagina.atualizacoes += 1;
  desenhar();
  document.body.dataset.atualizacoes = estadoPagina.atualizacoes;
}

function situacaoConexao(classe, texto) {
  const e = document.getElementById("conexao");
  e.className = "conexao " + classe;
  e.textContent = texto;
}

let esperaMs = 500;
function conectar() {
  const canal = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws");
  canal.onopen = () => {
    esperaMs = 500;
    situacaoConexao("ok", "Ao vivo");
  };
  canal.onmessage = (evento) => receber(evento.data);
  canal.onclose = () => {
    situacaoConexao("falha", "Sem conexão - tentando de novo");
    setTimeout(conectar, esperaMs);
    esperaMs = Math.min(esperaMs * 2, 10000);
  };
}

fetch("/estado", { cache: "no-store" })
  .then((r) => (r.ok ? r.text() : Promise.reject(r.status)))
  .then((texto) => { if (!estadoPagina.ultimo) receber(texto); })
  .catch(() => situacaoConexao("falha", "Sem acesso ao painel"));
conectar();
// The clock, the "for how long" and the stopped state move on between pushes.
setInterval(desenhar, 1000);
