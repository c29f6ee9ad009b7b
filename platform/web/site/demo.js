// Runs the simulator in a worker with the form's command line and shows its JSON lines as a table.
const form = document.getElementById("form");
const run = document.getElementById("run");
const summary = document.getElementById("summary");
const error = document.getElementById("error");
const table = document.getElementById("games-table");

function cell(row, text) {
  row.insertCell().textContent = text;
}

function show(result) {
  table.replaceChildren();
  error.textContent = result.stderr;
  for (const line of result.stdout.split("\n").filter(Boolean)) {
    const g = JSON.parse(line);
    if (g.summary) {
      summary.textContent = `${g.games} ${g.strategy} games from seed ${g.firstSeed}: mean score ${g.mean}, ` +
        `median ${g.median}, best ${g.max} (${result.seconds.toFixed(2)} s)`;
      continue;
    }
    const row = table.insertRow();
    for (const v of [g.game, g.seed, g.score, g.steps, g.collectionItems, g.robotsDropped]) cell(row, v);
  }
  document.body.dataset.state = result.code === 0 ? "done" : "failed";
}

form.addEventListener("submit", (event) => {
  event.preventDefault();
  const args = ["--strategy", document.getElementById("strategy").value,
                "--games", document.getElementById("games").value,
                "--seed", document.getElementById("seed").value];
  run.disabled = true;
  summary.textContent = "playing…";
  document.body.dataset.state = "running";
  const worker = new Worker("sim-worker.js", { type: "module" });
  worker.onmessage = (message) => {
    show(message.data);
    run.disabled = false;
    worker.terminate();
  };
  worker.onerror = (e) => {
    error.textContent = e.message;
    document.body.dataset.state = "failed";
    run.disabled = false;
  };
  worker.postMessage(args);
});
