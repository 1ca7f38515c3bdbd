# A small journal of eight everyday entries over the last ten days, for pictures of the window:
# `sample-journal.py entries.json`.
import json, uuid, datetime, sys
ref = datetime.datetime(2001,1,1,tzinfo=datetime.timezone.utc)
now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
def d(days, h=9, m=0):
    t = (now - datetime.timedelta(days=days)).replace(hour=h, minute=m)
    return (t-ref).total_seconds()
E = [
 (0,8,10,"Morning pages","The light came through the kitchen window early today. Coffee, a slow start, and a list of small things to finish before the holidays: call Mum, post the cards, return the library book.","Journal",["morning","gratitude"],"🎯",True),
 (0,12,40,"Lunch walk by the river","Took the long way along the river. The water was high after the rain and the herons were back on the old pier.","Journal",["walks"],"🌿",False),
 (1,21,5,"Idea: a recipe box","A small box of recipes from the family, written out by hand and scanned. Grandma's lemon cake first.","Idea",["family","cooking"],None,False),
 (2,18,30,"Book notes — The Overstory","Chapter five. The trees talk to each other through their roots; the writing slows down to their pace.","Note",["books"],"🌙",False),
 (3,7,45,"Run, 6 km","Cold and clear. Legs heavy for the first kilometre, then fine. New personal best on the hill.","Journal",["running"],"⚡",False),
 (5,20,0,"Trip to Lisbon","Trams, tiles and custard tarts. Wrote this on the train back: the city felt like a long summer evening.","Journal",["travel"],"🌙",True),
 (7,10,15,"Garden plan for spring","Tomatoes along the south wall, herbs by the door, and finally a place for the rhubarb.","Idea",["garden"],None,False),
 (9,16,20,"Article: the slow web","https://example.org/slow-web — on writing for people rather than for feeds.","Link",["reading"],None,False),
]
out=[]
for days,h,m,title,body,typ,tags,mood,fav in E:
    e={"id":str(uuid.uuid4()).upper(),"title":title,"body":body,"date":d(days,h,m),"tags":tags,
       "isFavorite":fav,"type":typ,"fontDesign":"default","isArchived":False,"imageFilenames":[],"audioClips":[]}
    if mood: e["mood"]=mood
    out.append(e)
json.dump(out, open(sys.argv[1],'w'), ensure_ascii=False, indent=2)
