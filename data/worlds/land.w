// Sample world: a small farm yard. x east, z north, y up, in metres.
// The yard lies within x -25..25, z -14..26; its gate is in the south fence.

world_general_properties
fog0 12109016 1.0 0.55
farz 1000
global_ambient_light 6055024
sky_light_use 1
sky_light_direction 45 35
sky_light_color 16773852
sky_light_power 1.1
lens_flare_direction 45 35

// The sky: the dome with its cloud layer.
sky_mesh models\sky\sky_dome.x

// The ground: the terrain "scripts\terrain\land.bin", hills around the yard,
// which lies flat at height 0 (its layer textures in scripts\terrain\land.txt).

WorldTerrain land

// The buildings.

mesh models\barn.x
name barn
xpos 9
ypos 3.45
zpos 12
scaling_axis 1.5 1.5 1.5
flags 5

mesh models\yard\house.x
name house
xpos -13
ypos 4.55
zpos 8
flags 5
// Smoke from the chimney (afx\dym_komin.afx rises from the chimney's top).
set_fx dym_komin

mesh models\yard\shed.x
name shed
xpos -1
ypos 1.435
zpos 20
rotation_angles 0 -12 0
flags 5

// Trees around the yard.

mesh models\tree.x
name tree01
xpos -21
ypos 4.64
zpos 17
rotation_angles 0 20 0
scaling_axis 1.6 1.6 1.6
flags 13
is_it_tree 1

mesh models\tree.x
name tree02
xpos -6
ypos 5.22
zpos 28
rotation_angles 0 75 0
scaling_axis 1.8 1.8 1.8
flags 13
is_it_tree 1

mesh models\tree.x
name tree03
xpos 4
ypos 4.35
zpos 30
rotation_angles 0 140 0
scaling_axis 1.5 1.5 1.5
flags 13
is_it_tree 1

mesh models\tree.x
name tree04
xpos 20
ypos 4.93
zpos 24
rotation_angles 0 200 0
scaling_axis 1.7 1.7 1.7
flags 13
is_it_tree 1

mesh models\tree.x
name tree05
xpos 22
ypos 4.06
zpos 2
rotation_angles 0 260 0
scaling_axis 1.4 1.4 1.4
flags 13
is_it_tree 1

mesh models\tree.x
name tree06
xpos -20
ypos 3.77
zpos -8
rotation_angles 0 310 0
scaling_axis 1.3 1.3 1.3
flags 13
is_it_tree 1

// Post-and-rail fence along the south edge (a gate gap from x -7.5 to 0) and the west edge.

mesh models\yard\fence.x
name fence_south01
xpos -23.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south02
xpos -21.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south03
xpos -18.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south04
xpos -16.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south05
xpos -13.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south06
xpos -11.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south07
xpos -8.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south08
xpos 1.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south09
xpos 3.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south10
xpos 6.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south11
xpos 8.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south12
xpos 11.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south13
xpos 13.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south14
xpos 16.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south15
xpos 18.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south16
xpos 21.25
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_south17
xpos 23.75
ypos 0.65
zpos -14.02
flags 5

mesh models\yard\fence.x
name fence_west01
xpos -25.02
ypos 0.65
zpos -12.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west02
xpos -25.02
ypos 0.65
zpos -10.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west03
xpos -25.02
ypos 0.65
zpos -7.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west04
xpos -25.02
ypos 0.65
zpos -5.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west05
xpos -25.02
ypos 0.65
zpos -2.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west06
xpos -25.02
ypos 0.65
zpos -0.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west07
xpos -25.02
ypos 0.65
zpos 2.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west08
xpos -25.02
ypos 0.65
zpos 4.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west09
xpos -25.02
ypos 0.65
zpos 7.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west10
xpos -25.02
ypos 0.65
zpos 9.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west11
xpos -25.02
ypos 0.65
zpos 12.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west12
xpos -25.02
ypos 0.65
zpos 14.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west13
xpos -25.02
ypos 0.65
zpos 17.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west14
xpos -25.02
ypos 0.65
zpos 19.75
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west15
xpos -25.02
ypos 0.65
zpos 22.25
rotation_angles 0 90 0
flags 5

mesh models\yard\fence.x
name fence_west16
xpos -25.02
ypos 0.65
zpos 24.75
rotation_angles 0 90 0
flags 5

// Crates by the barn and the shed; crate03 stands on crate01.

mesh models\yard\crate.x
name crate01
xpos 3.2
ypos 0.5
zpos 8
rotation_angles 0 8 0
flags 5

mesh models\yard\crate.x
name crate02
xpos 3.1
ypos 0.5
zpos 9.3
rotation_angles 0 -6 0
flags 5

mesh models\yard\crate.x
name crate03
xpos 3.25
ypos 1.5
zpos 8.05
rotation_angles 0 20 0
flags 5

mesh models\yard\crate.x
name crate04
xpos -4.2
ypos 0.4
zpos 17
rotation_angles 0 30 0
scaling_axis 0.8 0.8 0.8
flags 5

// The lamp posts: a pole with its arm out and a lamp at its end, lit at night by "scripts\lamps.txt"
// (a light, a spot shining down from the lamp and its glow). The yard's arm reaches towards the yard;
// the one by the house stands at its west end, its arm towards the house.

mesh models\yard\lamp_post.x
name yard_lamp_post
xpos 2.408
ypos 2.6
zpos -4
rotation_angles 0 -90 0
flags 13

mesh models\yard\lamp_post.x
name house_lamp_post
xpos -19.6
ypos 2.6
zpos 6.5
rotation_angles 0 90 0
flags 13

// Lights by the doors.

light
name light_house_door
xpos -11.8
ypos 2.7
zpos 3.9
range 8
power 1.2
diffuse 1 0.82 0.56

light
name light_barn
xpos 9
ypos 4.5
zpos 5.6
range 12
power 1
diffuse 1 0.88 0.66

light
name light_shed
xpos 0.121
ypos 2.4
zpos 18.091
range 6
power 0.8
diffuse 0.85 0.9 1

// Where the camera stands until the player exists: at eye height in the gate,
// looking north across the yard to the barn, the shed and the trees.

mesh prefabs\special\marker.x
name home
xpos -3.75
ypos 1.8
zpos -16
rotation_angles 4 6 0
flags 129
invisible_in_game 1

// World actions and the cart: "level_start" runs once the world has started;
// the bell by the gate (the player may use it) hands its action to the cart,
// which goes round its loop (worlds\land.bzr) until its own action slows it
// to a stop.

mesh prefabs\special\marker.x
name level_start
xpos -3.75
ypos 1.8
zpos -13
flags 129
invisible_in_game 1
action_general_opt 1 0
action_console_print The farm yard is ready.
action_default_set yard_started
action_run_script scripts\unlock.txt

mesh models\yard\bell.x
name bell
xpos -5.5
ypos 1.2
zpos -11.8
rotation_angles 0 90 0
flags 5
action_general_opt 1 1
action_console_print The bell rings across the yard.
action_give_action_to___mesh cart

mesh models\yard\cart.x
name cart
xpos 0.5
ypos 0.525
zpos -6.5
flags 1
bezier_moving_____start_node_name cart_loop_east
bezier_moving_____params0 0 1 1.5 0 1 0 1
bezier_moving_____params1 0 1
action_general_opt 1 0
action_switch_moving_on_action 1

// Glass panel (translucent pane): a framed pane standing in the yard in front
// of the barn, seen from the home viewpoint with the barn behind it, clear of
// the yard's lamp post (its pole at x 3).
mesh models\yard\glass_pane.x
name glass_panel
xpos 5.8
ypos 1.0
zpos -4
rotation_angles 0 -10 0
flags 5

// A fire burning in the middle of the cart's loop, in view of the start point
// (afx\e_ogien.afx: flames, sparks and smoke, and its crackle).
mesh prefabs\special\marker.x
name fire_pit
xpos -3.5
ypos 0
zpos -6.5
flags 129
invisible_in_game 1
set_fx e_ogien

// Sound: the hum of the barn's machinery, heard across the yard.

mesh prefabs\special\marker.x
name barn_hum
xpos 6
ypos 1.5
zpos 6
flags 129
invisible_in_game 1
sound_for_mesh 80 sounds\hum.wav

// Game state: where a new career starts, in the yard between the barn and
// "tractor01", 7.4 m from the tractor's left side, looking south-west past it
// towards the fire and the gate; the career's warzone is centred on it.

mesh prefabs\special\marker.x
name game_start_point
xpos -1.5
ypos 1.8
zpos 8
rotation_angles 0 -155 0
flags 129
invisible_in_game 1

// Machines: the farm's tractor north-west of the cart's loop, facing east,
// and the plough behind it (west), in line with it and facing east too, its
// three-point hitch 2 m behind the tractor's linkage: reversing straight
// back brings the linkage to it. Each stands on the yard by its wheels (the
// plough on its frame), the body's origin on the ground.

mesh prefabs\pojazdy\tractor01\tractor_nocenter.x
name tractor01
xpos -6.5
ypos 0
zpos 2.5
rotation_angles 0 90 0
flags 5

// The bale trailer outside the gate, behind the front-loader tractor
// "loader01" (south of it), its hook 0.5 m behind the loader tractor's.

mesh prefabs\pojazdy\trailer01\trailer_nocenter.x
name trailer01
xpos -17
ypos 0
zpos -27
flags 5

mesh prefabs\pojazdy\plough01\plough_nocenter.x
name plough01
xpos -10.35
ypos 0
zpos 2.5
rotation_angles 0 90 0
flags 5

// The grain trailer outside the gate, west of "home", its drawbar towards
// the gate.

mesh prefabs\pojazdy\graintrailer01\graintrailer_nocenter.x
name graintrailer01
xpos -10.5
ypos 0
zpos -17.5
rotation_angles 0 90 0
flags 5

// The grain buyer's unload point on the track west of the gate: a full
// trailer whose box stands within 4 m of it may tip there, and what it
// pours is sold.

mesh prefabs\special\marker.x
name wysyp_skup01
xpos -25
ypos 0
zpos -26
flags 129
invisible_in_game 1

// The cultivator outside the gate, east of "home", its linkage towards the
// gate, standing on its tines and its stand.

mesh prefabs\pojazdy\cultivator01\cultivator_nocenter.x
name cultivator01
xpos 3
ypos 0
zpos -16.5
rotation_angles 0 -90 0
flags 5

// The player's weather station: where it stands once bought, east of the yard
// by the fence.

mesh prefabs\special\marker.x
name meteo
xpos 19
ypos 0
zpos -7
flags 129
invisible_in_game 1

// A view of the fields from above the south gate: 6 m over the ground just
// outside the gate, facing south-east between field01 (south, yaw 180) and
// field02 (east-north-east, yaw 72), looking a little down.

mesh prefabs\special\marker.x
name fields_view
xpos -3.75
ypos 6
zpos -18
rotation_angles 8 126 0
flags 129
invisible_in_game 1

// Fields: squares of models\fields\field_square.x (a unit square, never
// drawn) scaled to each field's width (x) and depth (z); shown, so the player
// can be on them, and not collidable. Each lies on gentle ground clear of the
// yard, the machines and the river valley (z -260..-200). Centres and sizes:
//   field01    x -4,  z -60   100 x 60 m, south of the gate
//   field02    x 78,  z 8     80 x 50 m, east, turned 15 degrees
//   field03    x -60, z 0     40 x 30 m, west
//   field04a   x -18, z 60    30 x 30 m, north
//   field04b   x 18,  z 60    30 x 30 m, north
//   orchard01  x -60, z 60    30 x 30 m, north-west
// Their cells are "worlds\land.w.grs", which the build writes from these
// squares and scripts\grass\land.txt.

mesh models\fields\field_square.x
name field01
xpos -4
ypos 0
zpos -60
scaling_axis 100 1 60
flags 1

mesh models\fields\field_square.x
name field02
xpos 78
ypos 0.18
zpos 8
rotation_angles 0 15 0
scaling_axis 80 1 50
flags 1

mesh models\fields\field_square.x
name field03
xpos -60
ypos 0
zpos 0
scaling_axis 40 1 30
flags 1

mesh models\fields\field_square.x
name field04a
xpos -18
ypos 0
zpos 60
scaling_axis 30 1 30
flags 1

mesh models\fields\field_square.x
name field04b
xpos 18
ypos 0
zpos 60
scaling_axis 30 1 30
flags 1

mesh models\fields\field_square.x
name orchard01
xpos -60
ypos 0
zpos 60
scaling_axis 30 1 30
flags 1

// The farm's silo, south-east of the yard between field01 and field02: a
// concrete pad whose bins the player buys (a new game buys the wheat bin).
// Trailers tip into its pit on the pad's west ("parking") and are loaded
// under the spout on its east ("wsyp"); it is registered within 180 m of
// "home" and with a range of at least 10.

mesh prefabs\world\buildings\silo_base_nocenter.x
name silo
xpos 40
ypos 0
zpos -19
flags 13
disappear_range 600

// The harvest machines south of the gate, beside "home": the combine facing
// north with its header on the ground ahead of it (hitched by driving up to
// it), and the seed drill east of the cultivator, its linkage towards the
// field: a tractor backs onto it from the south (from the west the
// cultivator stands in the way).

mesh prefabs\pojazdy\combine01\combine_nocenter.x
name combine01
xpos -4
ypos 0
zpos -34
flags 5

mesh prefabs\pojazdy\header01\header_nocenter.x
name header01
xpos -4
ypos 0
zpos -28
flags 5

mesh prefabs\pojazdy\seeder01\seeder_nocenter.x
name seeder01
xpos 8
ypos 0
zpos -16.5
rotation_angles 0 180 0
flags 5

// The bale wrapper and the rake outside the gate, east of the seed drill,
// their drawbars towards the gate.

mesh prefabs\pojazdy\wrapper01\wrapper_nocenter.x
name wrapper01
xpos 14
ypos 0
zpos -17
rotation_angles 0 -90 0
flags 5

mesh prefabs\pojazdy\rake01\rake_nocenter.x
name rake01
xpos 20
ypos 0
zpos -17
rotation_angles 0 -90 0
flags 5

// The front-loader tractor west of "home", its loader towards the yard (the
// bale trailer stands behind it, placed with the farm's tractor above).

mesh prefabs\pojazdy\loader01\loader_nocenter.x
name loader01
xpos -17
ypos 0
zpos -21
flags 5

// The animals' yard west of the farm, outside the west fence between it and
// field03 (x -39..-27, flat ground): the pens "cow1", "hen1" and "duck1"
// (flat boxes of prefabs\special\pen.x scaled to each pen's ground, never
// drawn; the animals stand at random points inside them), and the four
// service places, reached from the track outside the gate: the grass place
// "wysyp_trawy" (its heap eats hay bales set on it), the silage place
// "wysyp_silage", the slurry filling point "tankowanie_nawozu" and the dung
// heap "dung_pile".

mesh prefabs\special\pen.x
name cow1
xpos -33
ypos 0
zpos 7
scaling_axis 8 1 8
flags 129
invisible_in_game 1

mesh prefabs\special\pen.x
name hen1
xpos -35
ypos 0
zpos -2
scaling_axis 5 1 5
flags 129
invisible_in_game 1

mesh prefabs\special\pen.x
name duck1
xpos -29.5
ypos 0
zpos -2
scaling_axis 4 1 5
flags 129
invisible_in_game 1

mesh prefabs\special\marker.x
name wysyp_trawy
xpos -34
ypos 0
zpos -10
flags 129
invisible_in_game 1

mesh prefabs\special\marker.x
name tankowanie_nawozu
xpos -28
ypos 0
zpos -10
flags 129
invisible_in_game 1

mesh prefabs\special\marker.x
name wysyp_silage
xpos -35.5
ypos 0
zpos 17
flags 129
invisible_in_game 1

mesh prefabs\special\marker.x
name dung_pile
xpos -28.5
ypos 0
zpos 17
flags 129
invisible_in_game 1

// The orchard machines south of "orchard01", their fronts towards it: the
// picking platform, towed on the hook, and the tree planter, carried on the
// three-point linkage.

mesh prefabs\pojazdy\platform01\platform_nocenter.x
name platform01
xpos -52
ypos 0
zpos 36
flags 5

mesh prefabs\pojazdy\planter01\planter_nocenter.x
name planter01
xpos -46
ypos 0
zpos 38
flags 5

// The cowshed north-east of the yard, beyond field04b: the first level of the
// upgradeable cowshed (a building of the yard, registered within 250 m of
// "home"); its info point stands at its "info" socket before its front.

mesh prefabs\world\buildings\cowshed_upg1_nocenter.x
name cowshed01
xpos 50
ypos 0
zpos 60
flags 13
disappear_range 600

// Stations: markers whose "disappear_range" is the radius within which the
// player is at the station. The fuel station between the rake and the silo
// (used while driving), the agricultural shop west of the gate beside the
// grain buyer's track, and the bale buyer south-east of the silo, on the flat
// ground east of field01: a sale there takes every bale and crate within
// 28 m (its radius + 20), so it stands more than 38 m from the machines, the
// other stations, the silo and the goods of the yard, and out of the fuel
// station's reach.

mesh prefabs\special\marker.x
name shop_fuel01
xpos 28
ypos 0
zpos -28
flags 129
invisible_in_game 1
disappear_range 5

mesh prefabs\special\marker.x
name shop_agro01
xpos -32
ypos 0
zpos -22
flags 129
invisible_in_game 1
disappear_range 5

mesh prefabs\special\marker.x
name bale_buyer01
xpos 66
ypos 0
zpos -48
flags 129
invisible_in_game 1
disappear_range 8

// The bank and the home fuel tank west of the farm, on the hills' first slopes
// (each marker on the ground under it): each more than 35 m (its radius + 30)
// from the fields, the yard's machines and the other stations. The bank
// south-west of field03, the home fuel tank north-west of it.

mesh prefabs\special\marker.x
name shop_bank01
xpos -100
ypos 2.0
zpos -50
flags 129
invisible_in_game 1
disappear_range 5

mesh prefabs\special\marker.x
name shop_home_fuel01
xpos -115
ypos 5.17
zpos 35
flags 129
invisible_in_game 1
disappear_range 5

// The machine store north-east of the yard, on the flat ground between the
// north fields and the road (its radius + 30 clear of field04b, the other
// stations and the machines); the machines it sells are delivered at three
// markers 16 m south of the road's south edge, west to east the trailer's,
// the header's and the car's, each 14 m from the next and more than 8 m from
// anything else. The trailer's marker is a machine store as well, never in
// reach (radius 0); the other two are no stations.

mesh prefabs\special\marker.x
name shop_car01
xpos 70
ypos 0
zpos 78
flags 129
invisible_in_game 1
disappear_range 6

mesh prefabs\special\marker.x
name shop_car01_out_car
xpos 86
ypos 1.19
zpos 94
flags 129
invisible_in_game 1

mesh prefabs\special\marker.x
name shop_car01_out_heder
xpos 72
ypos 0.59
zpos 94
flags 129
invisible_in_game 1

mesh prefabs\special\marker.x
name shop_car01_out_trailer
xpos 58
ypos 0.55
zpos 94
flags 129
invisible_in_game 1
disappear_range 0

// The yard storage south of the bale buyer on the flat ground east of
// field01; the home workshop, a car service building, south-west of field01
// on the meadow's west (on its lowest corner's height); the fruit factory and
// the train station east of field02 on the eastern slopes. Each more than its
// radius + 30 from the fields, the yard's machines and the other stations.

mesh prefabs\special\marker.x
name shop_magazine01
xpos 85
ypos 0.68
zpos -80
flags 129
invisible_in_game 1
disappear_range 5

mesh prefabs\world\buildings\car_service_home_upg1_nocenter.x
name workshop01
xpos -88
ypos 2.6
zpos -126
flags 13
disappear_range 10

mesh prefabs\special\marker.x
name shop_fruits
xpos 160
ypos 6.67
zpos 54
flags 129
invisible_in_game 1
disappear_range 10

mesh prefabs\special\marker.x
name train_station
xpos 168
ypos 9.59
zpos 2
flags 129
invisible_in_game 1
disappear_range 10

// The townspeople's zone "spawn_yard01" north of the shed and its trees, in
// view from the start: a flat box of prefabs\special\pen.x scaled to
// 34 x 12 m (x -19..15, z 33..45) on the yard's flat ground short of the
// north fields, never drawn; five townspeople idle and walk in it while the
// camera is within 140 m. It keeps clear of the trees' crowns (the ground
// probe finds a crown's top, where no townsperson may climb), 15 m and more
// from the parked machines and off the machines' drives.

mesh prefabs\special\pen.x
name spawn_yard01
xpos -2
ypos 0
zpos 39
scaling_axis 34 1 12
flags 0
invisible_in_game 1

// The country road north of the yard: an asphalt strip 6 m wide along the
// traffic's loop "ruch001" (worlds\land.bzr), its points in world
// coordinates (so it stands at the origin), 10 cm over the ground, which lies
// flat across the road's band. A road mesh with a triangle-mesh body: the
// wheels and the ground probes (RayFilterGround) find its surface.

mesh models\road\road_loop01_nocenter.x
name road01
xpos 0
ypos 0
zpos 0
flags 13
road_mesh

// The meadow south of field01 (x -37..29, z -163..-97, clear of the fields,
// the bushes east of it and the river valley): grass 12 cm over the gentle hill,
// drawn and not collidable. Leaves and litter blow over it by day: the
// leaves' grid is laid over the object named "grass".
mesh models\meadow\meadow01.x
name grass
xpos -4
ypos 2.728
zpos -130
flags 1

// The power line along the road's south straight, 9 m south of its centre
// line (beyond its fence posts, clear of the pickup's lane), each pole on the
// ground under it: five 9 m poles without collision bodies, so no machine's
// way is blocked; "scripts\slupy\land.txt" hangs three wires between them.

mesh models\slupy\slup01_nocenter.x
name slup01
xpos -90
ypos 2.69
zpos 101
flags 1

mesh models\slupy\slup01_nocenter.x
name slup02
xpos -60
ypos 1.44
zpos 101
flags 1

mesh models\slupy\slup01_nocenter.x
name slup03
xpos -30
ypos 1.2
zpos 101
flags 1

mesh models\slupy\slup01_nocenter.x
name slup04
xpos 0
ypos 1.02
zpos 101
flags 1

mesh models\slupy\slup01_nocenter.x
name slup05
xpos 30
ypos 1.06
zpos 101
flags 1

// Two wind turbines on the hills north of the road, in view from the start:
// towers of prefabs\world\windmill\ (40 m, their origin on the ground)
// whose motor and rotor scripts\windmill.txt adds; turned to face south,
// the motor turned further by its random angle.

mesh prefabs\world\windmill\turbine_tower_nocenter.x
name turbine01
xpos -50
ypos 18
zpos 212
rotation_angles 0 180 0
flags 5

mesh prefabs\world\windmill\turbine_tower_nocenter.x
name turbine02
xpos 45
ypos 21.2
zpos 215
rotation_angles 0 180 0
flags 5
