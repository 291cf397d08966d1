# The user exits' delete checks on the platform's delete message, on a site of its own: the folder
# plate-box holds the plate notes; the plate model (CATPart) of revision 001720/B is used by the assembly
# 001730/A; plate-drawing (two files imported as part.prt) is held by 001720/B. Deleting the folder and
# the model is refused (919303, 919304); deleting the drawing backs its files up below the central backup
# directory as part.prt and part.prt_1 and logs them in jdoe's delete log, then deletes it.
echo "== user exits' delete checks: a folder with entries and a used CAD model refused; a drawing backed up"
ue_delete_site="$WORK/ue-delete-site.cfg"
cat "$DEMO/site.cfg" - > "$ue_delete_site" <<SITE
login jdoe
preference JOLV_DELBackupTopDirCentral $WORK/ue-delete-backup
item 001720 A,B Plate
item 001730 A Plate assembly
occurrence 001730/A 001720/B 10 1
dataset plate-model CATPart
file plate-model plate.CATPart
relate 001720/B ROMB_specification plate-model
dataset plate-drawing
file plate-drawing part.prt first sheet
file plate-drawing part.prt second sheet
relate 001720/B ROMB_specification plate-drawing
dataset plate-notes
folder plate-box plate-notes
SITE
if ! "$BUILD/bin/vlserver" --site "$ue_delete_site" \
    --method delete:Folder:plate-box --method delete:CATPart:plate-model --method delete:Text:plate-drawing \
    | sed -n '/^method   delete\|^         /p'; then
  echo "(the deletes did not run)"
fi
echo "backup files:"
(cd "$WORK/ue-delete-backup" 2>/dev/null && find . -type f | sed 's/[0-9]\{14\}/<time stamp>/' | sort) || echo "(none)"
echo "delete log:"
sed -e "s|$WORK|\$TEMP|g" -e 's/^[0-9-]* [0-9:]*,/<time>,/' -e 's/[0-9]\{14\}/<time stamp>/' \
  "$WORK/ue-delete-backup/delete_jdoe.log" 2>/dev/null || echo "(none)"
