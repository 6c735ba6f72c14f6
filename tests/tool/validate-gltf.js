// Validates binary glTF files with the Khronos glTF validator; exits 1 when
// any has an error or a warning (infos and hints are reported, not counted).
//   node validate-gltf.js <validator module folder> file.glb...
const fs = require('fs');
const validator = require(process.argv[2]);

async function main() {
    let failed = 0;
    for (const path of process.argv.slice(3)) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(path)), {maxIssues: 50});
        const issues = report.issues;
        console.log(`${path}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
                    `${issues.numInfos} infos, ${issues.numHints} hints`);
        for (const message of issues.messages) {
            if (message.severity <= 1) console.log(`  ${message.code} at ${message.pointer}: ${message.message}`);
        }
        if (issues.numErrors > 0 || issues.numWarnings > 0) failed += 1;
    }
    process.exit(failed > 0 ? 1 : 0);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
